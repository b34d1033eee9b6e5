// The display bench's part inside the program (bench/display-desktop.mjs), after lines that
// define DISPLAY (the options of the display window to open), DAY and OPEN_DISPLAY_MS. The main
// window makes the tournament current and opens the display window that long after its load; the
// display window counts the steps of its first panel's rows, how far the rows and the sponsor
// strip travelled and the longest gap between two steps, and reports them every second once they
// move. Console lines reach standard error, each with "bench: ".
/* global TOURNAMENT_ID, DISPLAY, DAY, OPEN_DISPLAY_MS */
(() => {
  if (window.top !== window) return;
  if (window.__TALLYROOK__.label === "main") {
    localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
    window.addEventListener("load", () => {
      console.error("bench: main ready");
      setTimeout(() => {
        console.error("bench: opening the display");
        const query = new URLSearchParams({ view: "ranking-display", tournament: TOURNAMENT_ID, date: DAY, divisions: "all", event: "บุคคล" });
        window.__TALLYROOK__.invoke("plugin:webview|create_webview_window", { options: { ...DISPLAY, url: `index.html?${query}` } });
      }, OPEN_DISPLAY_MS);
    });
    return;
  }
  // The travel of a moving element so far, in pixels, from its transforms; a wrap adds the loop.
  const travel = (element, axis, loop) => {
    let at = null;
    let total = 0;
    return {
      seen() {
        const [, x, y] = /translate3d\((-?[\d.]+)px, (-?[\d.]+)px/.exec(element.style.transform) ?? [0, 0, 0];
        const now = -Number(axis === "x" ? x : y);
        if (at !== null) total += now >= at ? now - at : now + loop() - at;
        at = now;
      },
      get total() {
        return total;
      },
    };
  };
  let steps = 0;
  let lastStep = 0;
  let longestGap = 0;
  const moving = () => {
    const rows = document.querySelector("[data-panel-rows]");
    const strip = document.querySelector("[data-ticker-strip]");
    if (!rows || !strip || rows.parentElement.dataset.overflowing !== "true") return setTimeout(moving, 200);
    const rowsTravel = travel(rows, "y", () => rows.firstElementChild.offsetHeight);
    const stripTravel = travel(strip, "x", () => strip.firstElementChild.offsetWidth);
    new MutationObserver(() => {
      const now = performance.now();
      if (lastStep > 0) longestGap = Math.max(longestGap, now - lastStep);
      lastStep = now;
      steps++;
      rowsTravel.seen();
    }).observe(rows, { attributes: true, attributeFilter: ["style"] });
    new MutationObserver(() => stripTravel.seen()).observe(strip, { attributes: true, attributeFilter: ["style"] });
    setInterval(() => {
      console.error(`bench: steps ${steps} rows ${rowsTravel.total} strip ${stripTravel.total} gap ${longestGap} at ${performance.now()}`);
      longestGap = 0;
    }, 1000);
    console.error("bench: display moving");
  };
  window.addEventListener("load", moving);
})();
