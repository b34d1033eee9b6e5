// The date-box test's part inside the program: added to every page of the desktop test driver
// before the page's own scripts, after a first line that defines TOURNAMENT_ID and the helpers
// of page-helpers.js. It makes that tournament current and opens the score board; the test itself
// then clicks and types with the real pointer and keyboard. It reports on the console (standard
// error), in lines starting "drive-dates: ", every change of what the test looks at: the new-date
// box's text, "+ เพิ่มวันแข่ง", the match days, what has the focus, the calendar and the manage
// popover when open, how far the page has scrolled sideways, the window's size and where each of
// these lies in the window.
/* global TOURNAMENT_ID, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-dates")) return;
  sessionStorage.setItem("drive-dates", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);

  const report = (kind, value) => console.error(`drive-dates: ${kind} ${JSON.stringify(value)}`);
  const button = (text) => [...document.querySelectorAll("a, button")].find((e) => e.textContent.trim() === text);
  const rect = (e) => {
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  };
  const dialog = (name) => document.querySelector(`[role="dialog"][aria-label="${name}"]`);

  async function drive() {
    (await until('"กระดานคะแนน"', () => button("กระดานคะแนน"))).click();
    const input = await until("new-date box", () => document.querySelector('input[aria-label="วันแข่งใหม่"]'));
    const days = await until("match-day list", () => document.querySelector('select[aria-label="วันแข่ง"]'));
    let last = "";
    setInterval(() => {
      const calendar = dialog("ปฏิทิน");
      const popover = dialog("จัดการทัวร์นาเมนต์");
      const focused = document.activeElement;
      const state = {
        text: input.value,
        addEnabled: !button("+ เพิ่มวันแข่ง").disabled,
        days: [...days.options].map((o) => o.value).filter((v) => v !== ""),
        focus: focused === document.body ? null : focused.getAttribute("aria-label") ?? focused.textContent.trim(),
        calendar: calendar && {
          at: rect(calendar),
          month: calendar.querySelector('[role="grid"]')?.getAttribute("aria-label"),
          next: rect(calendar.querySelector('button[aria-label="ไปเดือนถัดไป"]')),
        },
        popover: popover && { at: rect(popover), calendarButton: rect(popover.querySelector('button[aria-label="เลือกวันที่จากปฏิทิน"]')) },
        sideways: [document.scrollingElement.scrollLeft, document.querySelector("main").scrollLeft],
        window: [window.innerWidth, window.innerHeight],
        // Where things lie now: the controls move when the first day brings the filters.
        at: {
          box: rect(input),
          calendarButton: rect(input.parentElement.querySelector('button[aria-label="เลือกวันที่จากปฏิทิน"]')),
          add: rect(button("+ เพิ่มวันแข่ง")),
          manage: rect(button("จัดการ")),
          heading: rect(document.querySelector("main h1")),
        },
      };
      const text = JSON.stringify(state);
      if (text !== last) report("state", state);
      last = text;
    }, 20);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => report("fault", e && e.message ? e.message : String(e)));
  });
})();
