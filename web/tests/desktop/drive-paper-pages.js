// The paper pages test's part inside the program (paper-pages.test.mjs): added to every page of
// the desktop test driver before the page's own scripts, after lines that define TOURNAMENT_ID,
// SCROLL and the helpers of page-helpers.js. It makes that tournament current and prints through
// the Export menu, as an official presses:
//   1. the registration list the moment the page offers its Export menu, before its rows are in;
//   2. the ranking of the day scrolled SCROLL pixels down, and says which row stood at the top of
//      the page before the print and after it ("scroll");
//   3. the team ranking, the pair list of the registration page and the budget.
// It reports, as console lines "drive-paper-pages: <kind> <JSON>" (standard error), "printed"
// after each print with what it printed, then closes the window, which ends the program. A fault
// is reported as kind "fault".
/* global TOURNAMENT_ID, SCROLL, openSidebarPage, painted, sleep, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-paper-pages")) return;
  sessionStorage.setItem("drive-paper-pages", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`drive-paper-pages: ${kind} ${JSON.stringify(value)}`);

  const enabled = (text) =>
    [...document.querySelectorAll("button, a")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text, ms) => (await until(`"${text}"`, () => enabled(text), ms)).click();
  const main = () => document.querySelector("main");

  async function printPdf(what) {
    await click("Export ▾");
    await click("📄");
    await sleep(100);
    await until(`the end of the print of ${what}`, () => enabled("Export ▾"), 300000);
    say("printed", { what });
  }

  // The row standing at the top of the main area (the first whose bottom is below its top), and
  // how far its top lies above the main area's.
  function topRow() {
    const view = main().getBoundingClientRect();
    const rows = [...main().querySelectorAll("table tbody tr[data-index]")];
    const row = rows.find((r) => r.getBoundingClientRect().bottom > view.top + 1);
    if (!row) return null;
    const box = row.getBoundingClientRect();
    return { index: Number(row.dataset.index), above: view.top - box.top, height: box.height };
  }

  async function drive() {
    // 1. Pressed as soon as the menu is there: the list may not have a single row yet.
    await openSidebarPage("ลงทะเบียน");
    await new Promise((resolve) => {
      const look = () => (enabled("Export ▾") ? resolve() : requestAnimationFrame(look));
      look();
    });
    say("early", { rows: main().querySelectorAll("table tbody tr[data-row-key]").length });
    await printPdf("the registration list");

    // 2. The ranking of the day, scrolled down.
    await openSidebarPage("ผลการแข่งขัน/อันดับ");
    await until("the ranking's rows", () => main().querySelector("table tbody tr[data-index]"), 120000);
    await painted();
    main().scrollTop = SCROLL;
    await painted();
    await sleep(500);
    await painted();
    const before = topRow();
    await printPdf("the ranking");
    await painted();
    await sleep(500);
    await painted();
    say("scroll", { before, after: topRow() });

    // 3. The team ranking, the pairs and the budget.
    await until(
      "the team standings",
      () => {
        enabled("ทีม")?.click();
        return main().querySelector("table tbody td[rowspan]");
      },
      60000,
    );
    await printPdf("the team ranking");
    await openSidebarPage("ลงทะเบียน");
    await click("แบบคู่", 60000);
    await until("the pairs", () => main().textContent.includes("คู่ที่ 40"), 60000);
    await printPdf("the pairs");
    await openSidebarPage("งบประมาณ");
    await until("the sponsors", () => [...main().querySelectorAll("input")].some((input) => input.value.endsWith("S14")), 60000);
    await printPdf("the budget");
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive()
      .catch((e) => say("fault", e && e.message ? e.message : String(e)))
      .finally(() => window.__TALLYROOK__.invoke("plugin:window|close", {}));
  });
})();
