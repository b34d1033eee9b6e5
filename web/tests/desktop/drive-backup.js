// The desktop close test's part inside the program for a write of a file the user chose: added to
// every page of the desktop test driver before the page's own scripts, after first lines that
// define TOURNAMENT_ID, WRITE, LEAVE, KEEP_POPOVER and the helpers of page-helpers.js. It makes
// that tournament current. WRITE names the write: "backup" presses "สำรองข้อมูล" in the tournament
// bar's manage popover, which opens the save dialog, and closes the popover unless KEEP_POPOVER;
// "excel" chooses Excel in the registration page's Export menu, which opens the save dialog; "pdf"
// chooses PDF there, which prints (the test driver answers the print dialog). Without LEAVE it
// opens the score board first and says on the console (standard error) where the first score cell
// is on the screen ("drive-backup: cell <x> <y>"), then starts the write and says so
// ("drive-backup: dialog"). With LEAVE it starts the write on the registration page, says so, and
// says where the sidebar link to the score board is once the official can click it ("drive-backup:
// link <x> <y>"; for a print, once the page has printed and is back on screen as it was); once the
// score board is open (the test clicks that link) it reports its first cell as above. It says
// whenever that cell takes the focus ("drive-backup: focused"). From the write on it says each time
// the board reports a stroke saved ("drive-backup: saved <its line>"), every line the frame above
// the page (the tournament bar and what stands under it) shows about a close of the window
// ("drive-backup: line <text>"), every error the bar shows ("drive-backup: error <text>"), and
// whether the manage popover is open when such a line first shows ("drive-backup: popover
// <open|closed>"). A fault is written as a line starting "drive-backup: fault".
/* global TOURNAMENT_ID, WRITE, LEAVE, KEEP_POPOVER, until, openSidebarPage, painted */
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

  // Presses "สำรองข้อมูล" in the tournament bar's manage popover, which opens the save dialog.
  async function startBackup() {
    button("จัดการ").click();
    const backup = await until("the backup button", () => button("สำรองข้อมูล"));
    backup.click();
    await until("the bar busy", () => backup.disabled);
    if (!KEEP_POPOVER) document.querySelector('[aria-label="ปิด"]').click();
  }

  // Chooses the entry of the page's Export menu whose label holds `label`.
  async function startExport(label) {
    const menu = await until("the Export menu", () => button("Export ▾"));
    await painted();
    menu.click();
    const entry = await until(`the ${label} entry`, () =>
      [...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent.includes(label)),
    );
    entry.click();
  }

  async function startWrite() {
    const printed = new Promise((resolve) => window.addEventListener("afterprint", resolve, { once: true }));
    if (WRITE === "backup") await startBackup();
    else await startExport(WRITE === "pdf" ? "PDF" : "Excel");
    say("dialog");
    watchTheFrame();
    // A print lays the page out as it prints until it has printed and the page is put back.
    if (WRITE === "pdf") await printed;
  }

  async function writeThenBoard() {
    if (!LEAVE) {
      const input = await scoreBoard();
      await startWrite();
      return input;
    }
    await openSidebarPage("ลงทะเบียน");
    await until("the registration page", () => button("Export ▾"));
    await startWrite();
    // The official leaves the page through the sidebar while the file is being written.
    const link = [...document.querySelectorAll("aside nav a")].find((a) => a.textContent.trim() === "กระดานคะแนน");
    await until("the sidebar link on screen", () => link.getClientRects().length > 0);
    const box = link.getBoundingClientRect();
    say(`link ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
    const input = await until("score cell", () => document.querySelector("input[data-score-cell]"));
    await painted();
    return input;
  }

  async function drive() {
    const input = await writeThenBoard();
    input.addEventListener("focus", () => say("focused"));
    const box = input.getBoundingClientRect();
    say(`cell ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say(`fault ${e && e.message ? e.message : e}`));
  });
})();
