// The fast-typing test's part inside the program: added to every page of the desktop test driver
// before the page's own scripts, after first lines that define TOURNAMENT_ID, TEAM, WIDTH,
// KEY_WORK_MS, HELD_KEY and the helpers of page-helpers.js. It makes that tournament current,
// opens the score board on the team tab once the window is WIDTH pixels wide, and says on the
// console (standard error), in lines starting "drive-typing: ", the row keys of the grid in order
// ("rows <json>") and where its first score cell is on the screen ("cell <x> <y>"). From then on
// it reports the first focus that a score cell takes ("focused <column>"), every press of
// HELD_KEY, a key the board does nothing with ("held press", or "held repeat" for the X server's
// repeat of it), every other key press that reaches anything but a score cell ("stray <key>
// <element>"), every 250 ms how many key presses it has taken ("taken <n>"), and whenever the
// strokes stored in the program change, each athlete's stored total of the team's strokes, read
// through the bridge ("stored <json: athlete id -> total>"). Each key press costs the page
// KEY_WORK_MS more, so that it takes the keys slower than they are typed on any machine. A fault
// is written as a line starting "drive-typing: fault".
/* global TOURNAMENT_ID, TEAM, WIDTH, KEY_WORK_MS, HELD_KEY, until, openSidebarPage, painted, sleep */
(() => {
  if (window.top !== window) return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (text) => console.log(`drive-typing: ${text}`);
  let closing = false;
  window.addEventListener("tallyrook:close-requested", () => (closing = true));

  async function drive() {
    await openSidebarPage("กระดานคะแนน");
    // The tab once the tournament's athletes are in (the page reads its stored tab then).
    const tab = await until("team tab", () =>
      [...document.querySelectorAll("button[aria-pressed]")].find(
        (b) => b.firstChild?.textContent === TEAM && !/\b0 คน$/.test(b.textContent),
      ),
    );
    tab.click();
    await until("team rows", () => document.querySelector(`input[data-score-cell][data-row^="${TEAM}:"]`));
    await until(`a window ${WIDTH} px wide`, () => window.innerWidth === WIDTH);
    await painted();
    const onFocus = (event) => {
      if (!event.target.dataset?.scoreCell) return;
      say(`focused ${event.target.dataset.column}`);
      document.removeEventListener("focusin", onFocus);
    };
    document.addEventListener("focusin", onFocus);
    let taken = 0;
    document.addEventListener(
      "keydown",
      (event) => {
        // A machine slower than the typist, whatever machine runs the test.
        for (const end = performance.now() + KEY_WORK_MS; performance.now() < end; );
        taken++;
        if (event.key === HELD_KEY) say(`held ${event.repeat ? "repeat" : "press"}`);
        else if (!event.target.dataset?.scoreCell) say(`stray ${event.key} ${event.target.tagName}`);
      },
      true,
    );
    setInterval(() => say(`taken ${taken}`), 250);
    storedTotals().catch((e) => closing || say(`fault ${e && e.message ? e.message : e}`));
    const rows = [...document.querySelectorAll('input[data-score-cell][data-column="A-1"]')].map((input) => input.dataset.row);
    say(`rows ${JSON.stringify(rows)}`);
    const box = document.querySelector("input[data-score-cell]").getBoundingClientRect();
    say(`cell ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
  }

  // Says each athlete's stored total of the team's strokes whenever it changes, looked at every
  // 250 ms until the window is asked to close.
  async function storedTotals() {
    for (let said = ""; !closing; await sleep(250)) {
      const cards = await window.__TALLYROOK__.invoke("get_match_results", { tournamentId: TOURNAMENT_ID });
      const totals = {};
      for (const card of cards.filter((c) => c.event === TEAM))
        totals[card.athleteId] = (totals[card.athleteId] ?? 0) + card.gates.reduce((sum, gate) => sum + gate.strokes, 0);
      const text = JSON.stringify(totals);
      if (text !== said && !closing) say(`stored ${text}`);
      said = text;
    }
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say(`fault ${e && e.message ? e.message : e}`));
  });
})();
