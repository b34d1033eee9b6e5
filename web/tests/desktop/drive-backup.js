// The desktop close test's part inside the program for a backup or an export: added to every
// page of the desktop test driver before the page's own scripts, after first lines that define
// TOURNAMENT_ID, EXPORT, KEEP_POPOVER and the helpers of page-helpers.js. It makes that tournament
// current. Without EXPORT it opens the score board and says on the console (standard error) where
// the first score cell is on the screen ("drive-backup: cell <x> <y>"); then it presses
// "สำรองข้อมูล" in the tournament bar's manage popover, which opens the save dialog, closes the
// popover unless KEEP_POPOVER, and says so ("drive-backup: dialog"). With EXPORT it opens the
// registration page and chooses Excel in its Export menu, which opens the save dialog, and says so
// ("drive-backup: dialog"), with where the sidebar link to the score board is ("drive-backup: link
// <x> <y>"); once the score board is open (the test clicks that link) it reports its first cell as
// above. It says whenever that cell takes the focus ("drive-backup: focused"). From the dialog on
// it says each time the board reports a stroke saved ("drive-backup: saved <its line>"), every
// line the frame above the page (the tournament bar and what stands under it) shows about a close
// of the window ("drive-backup: line <text>"), every error the bar shows ("drive-backup: error
// <text>"), and whether the manage popover is open when such a line first shows ("drive-backup:
// popover <open|closed>"). A fault is written as a line starting "drive-backup: fault".
/* global TOURNAMENT_ID, EXPORT, KEEP_POPOVER, until, openSidebarPage, painted */
(() => {
  if (window.top !== window) return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (text) => console.log(`drive-backup: ${text}`);
  const button = (label) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label);

  // Reports each new text of what `read` answers.
  function watch(kind, read) {
    let last = "";
    setInterval(() => {
      const text = read();
      if (text !== last && text !== "") say(`${kind} ${text}`);
      last = text;
    }, 50);
  }

  // The score board, and where its first cell is.
  async function scoreBoard() {
    await openSidebarPage("กระดานคะแนน");
    const input = await until("score cell", () => document.querySelector("input[data-score-cell]"));
    await painted();
    return input;
  }

  // Says what the frame shows about a close of the window, and what the page saves.
  function watchTheFrame() {
    const frame = document.querySelector("[aria-label='ทัวร์นาเมนต์ปัจจุบัน']").closest("main > div");
    const bar = document.querySelector("[aria-label='ทัวร์นาเมนต์ปัจจุบัน']").parentElement;
    const savedLine = () => [...document.querySelectorAll("span")].find((s) => s.textContent.startsWith("✓ บันทึกแล้ว"));
    const closeLine = () => frame.querySelector("p[role=status], p[role=alert]")?.textContent ?? "";
    watch("saved", () => savedLine()?.textContent ?? "");
    watch("line", closeLine);
    watch("error", () => bar.querySelector("span.text-red-600")?.textContent ?? "");
    watch("popover", () =>
      closeLine() === "" ? "" : document.querySelector("[role=dialog][aria-label='จัดการทัวร์นาเมนต์']") ? "open" : "closed",
    );
  }

  async function backup() {
    const input = await scoreBoard();
    button("จัดการ").click();
    const backup = await until("the backup button", () => button("สำรองข้อมูล"));
    backup.click();
    await until("the bar busy", () => backup.disabled);
    if (!KEEP_POPOVER) document.querySelector('[aria-label="ปิด"]').click();
    say("dialog");
    watchTheFrame();
    return input;
  }

  async function exportThenLeave() {
    await openSidebarPage("ลงทะเบียน");
    const menu = await until("the Export menu", () => button("Export ▾"));
    await painted();
    menu.click();
    const excel = await until("the Excel entry", () =>
      [...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent.includes("Excel")),
    );
    excel.click();
    say("dialog");
    watchTheFrame();
    // The official leaves the page through the sidebar while the file is being written.
    const link = [...document.querySelectorAll("aside nav a")].find((a) => a.textContent.trim() === "กระดานคะแนน");
    const box = link.getBoundingClientRect();
    say(`link ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
    const input = await until("score cell", () => document.querySelector("input[data-score-cell]"));
    await painted();
    return input;
  }

  async function drive() {
    const input = await (EXPORT ? exportThenLeave() : backup());
    input.addEventListener("focus", () => say("focused"));
    const box = input.getBoundingClientRect();
    say(`cell ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say(`fault ${e && e.message ? e.message : e}`));
  });
})();
