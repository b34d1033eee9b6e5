// The date-box test's part inside the program: added to every page of the desktop test driver
// before the page's own scripts, after a first line that defines TOURNAMENT_ID and the helpers
// of page-helpers.js. It makes that tournament current and opens the score board; the test itself then clicks and types with the
// real pointer and keyboard. It reports on the console (standard error), in lines starting
// "drive-dates: ", every press of a mouse button, and every change of the box's value, the
// button's state, the match days, the focus and where the box, its calendar button and
// "+ เพิ่มวันแข่ง" lie in the window.
/* global TOURNAMENT_ID, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-dates")) return;
  sessionStorage.setItem("drive-dates", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);

  const report = (kind, value) => console.error(`drive-dates: ${kind} ${JSON.stringify(value)}`);
  const button = (text) => [...document.querySelectorAll("a, button")].find((e) => e.textContent.trim() === text);
  const box = (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  };

  async function drive() {
    (await until('"กระดานคะแนน"', () => button("กระดานคะแนน"))).click();
    const input = await until("new-date box", () => document.querySelector('input[aria-label="วันแข่งใหม่"]'));
    const days = await until("match-day list", () => document.querySelector('select[aria-label="วันแข่ง"]'));
    const calendar = input.parentElement.querySelector("button");
    window.addEventListener("mousedown", () => report("press", null), true);
    let last = "";
    setInterval(() => {
      const state = {
        value: input.value,
        addEnabled: !button("+ เพิ่มวันแข่ง").disabled,
        days: [...days.options].map((o) => o.value).filter((v) => v !== ""),
        focus: document.activeElement === input ? "box" : null,
        // Where things lie now: the controls move when the first day brings the filters.
        at: {
          box: box(input),
          calendar: box(calendar),
          add: box(button("+ เพิ่มวันแข่ง")),
          heading: box(document.querySelector("main h1")),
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
