// The desktop print test's part inside the program: added to every page of the desktop test
// driver before the page's own scripts, after a first line that defines TOURNAMENT_ID and the
// helpers of page-helpers.js. It makes that tournament current, then presses what an official
// presses to print the score cards of both grouping tabs, the sign-in sheet of the first tab
// and the athlete list (all, then the men alone), one print after the other, and closes the
// window, which ends the program. A fault is written to the console (standard error) as a line
// starting "drive-prints: ".
/* global TOURNAMENT_ID, sleep, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-prints")) return;
  sessionStorage.setItem("drive-prints", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);

  const enabled = (text) =>
    [...document.querySelectorAll("button, a")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text) => (await until(`"${text}"`, () => enabled(text))).click();
  const showing = (text) => until(`"${text}" on the page`, () => document.body.textContent.includes(text));

  // The grouping page draws its sheets for the print and takes them away once it has printed.
  async function printGrouping(button) {
    await click(button);
    await until("print mode", () => document.querySelector("[data-print-mode]"));
    await until("end of the print mode", () => !document.querySelector("[data-print-mode]"), 60000);
  }

  async function drive() {
    await click("จัดกลุ่ม");
    await click("จัดกลุ่มแข่ง");
    await printGrouping("🖨️ ใบบันทึกคะแนน");
    await printGrouping("🖨️ ใบลงทะเบียนผู้มาแข่งขัน");
    await click("จัดคู่ผสม");
    await printGrouping("🖨️ ใบบันทึกคะแนน");

    await click("ลงทะเบียน");
    await showing("นักกีฬาที่ลง บุคคล (35)");
    await exportPdf();
    // The men alone: another list, whose rows meet the page breaks elsewhere.
    const sex = await until("the sex filter", () => document.querySelector('select[title="เพศ"]'));
    sex.value = "male";
    sex.dispatchEvent(new Event("change", { bubbles: true }));
    await showing("นักกีฬาที่ลง บุคคล ชาย (33)");
    await exportPdf();
  }

  async function exportPdf() {
    await click("Export ▾");
    await click("📄");
    await sleep(100);
    await until("the end of the PDF export", () => enabled("Export ▾"), 60000);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive()
      .catch((e) => console.error(`drive-prints: ${e && e.message ? e.message : e}`))
      .finally(() => window.__TALLYROOK__.invoke("plugin:window|close", {}));
  });
})();
