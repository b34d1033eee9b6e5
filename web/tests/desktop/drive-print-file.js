// The desktop print-to-file test's part inside the program: added to every page of the desktop
// test driver before the page's own scripts, after first lines that define TOURNAMENT_ID, PRINT and
// the helpers of page-helpers.js. It makes that tournament current, opens the registration page
// and says so once its Export menu is on screen ("drive-print-file: ready"). With PRINT it then
// chooses PDF in that menu (the test driver answers the print dialog, printing to a file), says
// so ("drive-print-file: dialog"), says when the engine begins to print the page
// ("drive-print-file: printing") and when it has printed it and the page is back on screen
// ("drive-print-file: printed"), and once the menu takes a choice again, the print over
// ("drive-print-file: done"). From the choice on it says every new text of a line the page shows
// under its menus or above the page ("drive-print-file: note <text>"), each before any later
// "done": what the menu says of the print, and what it says of a close of the window. A fault is
// written as a line starting "drive-print-file: fault".
/* global TOURNAMENT_ID, PRINT, until, openSidebarPage, painted */
(() => {
  if (window.top !== window) return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (text) => console.log(`drive-print-file: ${text}`);
  const button = (label) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label);

  // Says each line of the page that was not there at its last look, every 50 ms; answers the look.
  function watchNotes() {
    let shown = new Set();
    const look = () => {
      const now = new Set([...document.querySelectorAll("main p[role=status], main p[role=alert]")].map((p) => p.textContent));
      for (const text of now) if (!shown.has(text) && text !== "") say(`note ${text}`);
      shown = now;
    };
    setInterval(look, 50);
    return look;
  }

  async function drive() {
    await openSidebarPage("ลงทะเบียน");
    const menu = await until("the Export menu", () => button("Export ▾"));
    await painted();
    say("ready");
    if (!PRINT) return;
    window.addEventListener("beforeprint", () => say("printing"), { once: true });
    const printed = new Promise((resolve) => window.addEventListener("afterprint", resolve, { once: true }));
    menu.click();
    const entry = await until("the PDF entry", () =>
      [...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent.includes("PDF")),
    );
    const look = watchNotes();
    entry.click();
    say("dialog");
    await printed;
    await painted();
    say("printed");
    await until("the Export menu back", () => button("Export ▾"), 600000);
    await painted();
    look();
    say("done");
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say(`fault ${e && e.message ? e.message : e}`));
  });
})();
