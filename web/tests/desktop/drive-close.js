// The desktop close test's part inside the program: added to every page of the desktop test
// driver before the page's own scripts, after first lines that define TOURNAMENT_ID, HOLD_CLOSE
// and the helpers of page-helpers.js. It makes that tournament current, opens the score board,
// says on the console (standard error) where the first score cell is on the screen
// ("drive-close: cell <x> <y>"), then that it has the focus ("drive-close: focused") and that a
// digit has been typed into it ("drive-close: typed <digit>"), and every text the page's error box shows
// ("drive-close: alert <text>"). With HOLD_CLOSE the page also answers a close request with work
// that never ends and that nothing else holds, as a page that hangs would, and then makes the
// engine collect garbage, saying so once it has ("drive-close: collected"). With READ_FROM, a
// path, the page first starts the prize-formula import of that workbook through the bridge, as
// the awards page does, and leaves it running. A fault is written as a line starting "drive-close: fault".
/* global TOURNAMENT_ID, HOLD_CLOSE, READ_FROM, until, openSidebarPage, painted */
(() => {
  if (window.top !== window) return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (text) => console.log(`drive-close: ${text}`);

  async function drive() {
    await openSidebarPage("กระดานคะแนน");
    const input = await until("score cell", () => document.querySelector("input[data-score-cell]"));
    await painted();
    input.addEventListener("focus", () => say("focused"));
    input.addEventListener("input", () => say(`typed ${input.value}`));
    let alert = "";
    setInterval(() => {
      const text = document.querySelector("[role=alert]")?.textContent ?? "";
      if (text !== alert && text !== "") say(`alert ${text}`);
      alert = text;
    }, 50);
    if (READ_FROM)
      window.__TALLYROOK__.invoke("import_prize_formula", { path: READ_FROM }).then(
        () => say("fault the read of a file that never answers was answered"),
        (e) => say(`fault the read of a file that never answers failed: ${e}`),
      );
    const box = input.getBoundingClientRect();
    say(`cell ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
  }

  // Makes the engine collect garbage, as it does when it will, and says so
  // ("drive-close: collected"): the garbage of the moment it begins is collected.
  function collectGarbage() {
    let collected = false;
    const registry = new FinalizationRegistry(() => {
      collected = true;
      say("collected");
    });
    registry.register({}, "garbage");
    // The timer holds the registry, which would report nothing once it were garbage itself.
    const churn = () => {
      if (collected) return;
      for (let i = 0; i < 100000; i++) void new Array(8);
      setTimeout(churn, 0, registry);
    };
    churn();
  }

  if (HOLD_CLOSE)
    window.addEventListener("tallyrook:close-requested", (event) => {
      // Nothing holds this work: only the close request waits for it.
      event.detail.waitUntil(new Promise(() => {}));
      collectGarbage();
    });
  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say(`fault ${e && e.message ? e.message : e}`));
  });
})();
