// The display bench's part inside the program (bench/display-desktop.mjs), after a line that
// defines DISPLAY: the options of the display window to open, or null. The main window makes the
// tournament current and opens the display window; the display window counts the steps of its
// first panel's rows and reports them every second once they move. Console lines reach standard
// error, each with "bench: ".
/* global TOURNAMENT_ID, DISPLAY */
(() => {
  if (window.top !== window) return;
  if (window.__TALLYROOK__.label === "main") {
    localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
    window.addEventListener("load", () => {
      console.error("bench: main ready");
      if (DISPLAY) window.__TALLYROOK__.invoke("plugin:webview|create_webview_window", { options: DISPLAY });
    });
    return;
  }
  let steps = 0;
  const moving = () => {
    const rows = document.querySelector("[data-panel-rows]");
    if (!rows || rows.parentElement.dataset.overflowing !== "true") return setTimeout(moving, 200);
    new MutationObserver(() => steps++).observe(rows, { attributes: true, attributeFilter: ["style"] });
    setInterval(() => console.error(`bench: steps ${steps} at ${performance.now()}`), 1000);
    console.error("bench: display moving");
  };
  window.addEventListener("load", moving);
})();
