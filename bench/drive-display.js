// The display bench's part inside the program (bench/display-desktop.mjs), after lines that
// define DISPLAY (the options of the display window to open), DAY and OPEN_DISPLAY_MS. The main
// window makes the tournament current and opens the display window that long after its load.
// Once the display's rows and sponsors move, the display window writes where they are (for the
// probe that watches their pixels) and a copy of what it shows, without its scripts and with the
// offsets of its moving parts and their loop lengths (for the bench's floor: the same rows moved
// by a plain CSS animation), in pieces of console lines. Console lines reach standard error, each
// with "bench: ".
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
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
  };
  const moving = () => {
    const rows = document.querySelector("[data-panel-rows]");
    const strip = document.querySelector("[data-ticker-strip]");
    if (!rows || !strip || rows.parentElement.dataset.overflowing !== "true") return setTimeout(moving, 200);
    console.error(`bench: composited ${window.__TALLYROOK__.composited}`);
    // Where the probe looks: down the first panel's last column (large figures, no blinking
    // chip), and along the middle of the sponsor strip.
    const viewport = box(rows.parentElement);
    const cell = box(rows.firstElementChild.firstElementChild.lastElementChild);
    const clip = box(strip.parentElement);
    const parts = {
      rows: { x: Math.round(cell.x + cell.width / 2 - 8), y: viewport.y, width: 16, height: viewport.height, axis: "y" },
      strip: { x: clip.x, y: Math.round(clip.y + clip.height / 2 - 2), width: clip.width, height: 4, axis: "x" },
    };
    console.error(`bench: parts ${JSON.stringify(parts)}`);
    const movers = [...document.querySelectorAll("[data-panel-rows], [data-ticker-strip]")];
    const page = document.body.cloneNode(true);
    for (const script of page.querySelectorAll("script")) script.remove();
    const copies = [...page.querySelectorAll("[data-panel-rows], [data-ticker-strip]")];
    copies.forEach((copy, i) => {
      copy.style.removeProperty("transform");
      copy.dataset.benchMover = String(i);
    });
    const copy = JSON.stringify({
      body: page.innerHTML,
      movers: movers.map((mover) =>
        mover.hasAttribute("data-panel-rows")
          ? { axis: "y", loop: mover.firstElementChild.offsetHeight }
          : { axis: "x", loop: mover.firstElementChild.offsetWidth },
      ),
    });
    for (let i = 0; i < copy.length; i += 65536) console.error(`bench: copy ${JSON.stringify(copy.slice(i, i + 65536))}`);
    console.error("bench: display moving");
  };
  window.addEventListener("load", moving);
})();
