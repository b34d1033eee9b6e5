// The paper test's part inside the program (paper.test.mjs): added to every page of the desktop
// test driver before the page's own scripts, after lines that define TOURNAMENT_ID, TEAM_TYPE,
// PAIRS and the helpers of page-helpers.js. It makes that tournament current, prints the team ranking
// and the pair list of the registration page through the Export menu, then presses the grouping
// page's score-card button and presses
// nothing more: once the page has left its print mode by itself, it opens the registration page
// and says when that has shown. It reports, as console lines "drive-paper: <kind> <JSON>"
// (standard error): "ranking" once the ranking's print is done, "pairs" once the pair list's
// is; "cards" when the cards' print
// starts; "free" when the page answered the press after it; then it
// closes the window, which ends the program. A fault is reported as kind "fault".
/* global TOURNAMENT_ID, TEAM_TYPE, PAIRS, openSidebarPage, sleep, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-paper")) return;
  sessionStorage.setItem("drive-paper", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`drive-paper: ${kind} ${JSON.stringify(value)}`);

  const enabled = (text) =>
    [...document.querySelectorAll("button, a")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text, ms) => (await until(`"${text}"`, () => enabled(text), ms)).click();
  const printPdf = async (what) => {
    await click("Export ▾");
    await click("📄");
    await sleep(100);
    await until(`the end of the print of ${what}`, () => enabled("Export ▾"), 120000);
  };

  async function drive() {
    await openSidebarPage("ผลการแข่งขัน/อันดับ");
    // The tab takes a press only once the tournament is there: pressed until the teams show.
    await until(
      "the team standings",
      () => {
        enabled(TEAM_TYPE)?.click();
        return document.querySelector("table tbody td[rowspan]");
      },
      60000,
    );
    await printPdf("the ranking");
    say("ranking", {});

    await openSidebarPage("ลงทะเบียน");
    // The tab takes a press only once the tournament is there: pressed until the pairs show.
    await until(
      "the pairs",
      () => {
        enabled("แบบคู่")?.click();
        return document.querySelector("main")?.textContent.includes(`P${PAIRS}`);
      },
      60000,
    );
    await printPdf("the pair list");
    say("pairs", {});

    await openSidebarPage("จัดกลุ่ม");
    await click("จัดกลุ่มแข่ง", 60000);
    await click("🖨️ ใบบันทึกคะแนน", 60000);
    say("cards", {});
    await until("the print mode", () => document.querySelector("[data-print-mode]"));
    await until("the end of the print mode", () => !document.querySelector("[data-print-mode]"), 600000);
    await openSidebarPage("ลงทะเบียน");
    await until("the registration page", () => document.querySelector('table[data-export-title^="นักกีฬา"] tbody tr'), 300000);
    say("free", {});
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive()
      .catch((e) => say("fault", e && e.message ? e.message : String(e)))
      .finally(() => window.__TALLYROOK__.invoke("plugin:window|close", {}));
  });
})();
