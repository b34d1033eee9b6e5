// The desktop close test's part inside the program for a backup: added to every page of the
// desktop test driver before the page's own scripts, after first lines that define TOURNAMENT_ID
// and the helpers of page-helpers.js. It makes that tournament current, opens the score board and
// says on the console (standard error) where the first score cell is on the screen
// ("drive-backup: cell <x> <y>"); then it presses "สำรองข้อมูล" in the tournament bar's manage
// popover, which opens the save dialog, closes the popover and says so ("drive-backup: dialog").
// From then on it says each time the board reports a stroke saved ("drive-backup: saved <its
// line>"), every line the bar shows about a close of the window ("drive-backup: line <text>") and
// every error the bar shows ("drive-backup: error <text>"). A fault is written as a line starting
// "drive-backup: fault".
/* global TOURNAMENT_ID, until, openSidebarPage, painted */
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

  async function drive() {
    await openSidebarPage("กระดานคะแนน");
    const input = await until("score cell", () => document.querySelector("input[data-score-cell]"));
    await painted();
    button("จัดการ").click();
    const backup = await until("the backup button", () => button("สำรองข้อมูล"));
    backup.click();
    await until("the bar busy", () => backup.disabled);
    document.querySelector('[aria-label="ปิด"]').click();
    say("dialog");
    const bar = document.querySelector("[aria-label='ทัวร์นาเมนต์ปัจจุบัน']").parentElement;
    const savedLine = () => [...document.querySelectorAll("span")].find((s) => s.textContent.startsWith("✓ บันทึกแล้ว"));
    watch("saved", () => savedLine()?.textContent ?? "");
    watch("line", () => bar.querySelector("p[role=status], p[role=alert]")?.textContent ?? "");
    watch("error", () => bar.querySelector("span.text-red-600")?.textContent ?? "");
    const box = input.getBoundingClientRect();
    say(`cell ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say(`fault ${e && e.message ? e.message : e}`));
  });
})();
