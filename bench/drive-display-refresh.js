// The display refresh bench's part inside the program (bench/display-refresh.mjs), after lines
// that define DAY and LOADS. The main window makes the tournament current and opens a display
// window of it. The display window times each of its loads: from the first of its six calls
// (the bridge turns each call into JSON text, seen here) until the last answer is in (the
// bridge parses each answer), until the page has put the load on screen (the update time
// changed) and until the next frame is drawn. After LOADS loads it asks the main window, through
// local storage, to change one card every 2.5 s, as scores come in during play, and times LOADS
// loads more; then it times the six calls alone through the same bridge, five times. Reports go
// to standard error as lines "refresh-bench: <kind> <JSON>".
/* global TOURNAMENT_ID, DAY, LOADS */
(() => {
  if (window.top !== window) return;
  const say = (kind, value) => console.error(`refresh-bench: ${kind} ${JSON.stringify(value)}`);
  const CHANGE_KEY = "bench:change-cards";

  if (window.__TALLYROOK__.label === "main") {
    localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
    localStorage.removeItem(CHANGE_KEY);
    window.addEventListener("load", () => {
      const query = new URLSearchParams({ view: "ranking-display", tournament: TOURNAMENT_ID, date: DAY, divisions: "all", event: "บุคคล" });
      window.__TALLYROOK__
        .invoke("plugin:webview|create_webview_window", {
          options: { label: "ranking-display-bench", title: "display", url: `index.html?${query}`, width: 1280, height: 800 },
        })
        .catch((e) => say("fault", String(e)));
    });
    window.addEventListener("storage", async (event) => {
      if (event.key !== CHANGE_KEY) return;
      const athletes = await window.__TALLYROOK__.invoke("get_athletes", { tournamentId: TOURNAMENT_ID });
      let n = 0;
      setInterval(() => {
        const athlete = athletes[(n * 37) % athletes.length];
        const args = { tournamentId: TOURNAMENT_ID, athleteId: athlete.id, matchDate: DAY, event: "", teamId: null };
        window.__TALLYROOK__.invoke("set_gate_score", { ...args, course: "B", gateNumber: 12, strokes: 1 + (n++ % 6) });
      }, 2500);
    });
    return;
  }

  const loads = [];
  let current = null;
  let timing = true;
  const stringify = JSON.stringify;
  JSON.stringify = function (value, ...rest) {
    if (timing && value && value.cmd === "list_tournaments") {
      current = { start: performance.now() };
      loads.push(current);
    }
    return stringify.call(this, value, ...rest);
  };
  const parse = JSON.parse;
  JSON.parse = function (...args) {
    const value = parse.apply(this, args);
    if (timing && current) current.answered = performance.now() - current.start;
    return value;
  };

  async function bare() {
    timing = false;
    await new Promise((r) => setTimeout(r, 1000));
    const times = [];
    const call = (cmd, args) => window.__TALLYROOK__.invoke(cmd, args);
    for (let i = 0; i < 5; i++) {
      const start = performance.now();
      await Promise.all([
        call("list_tournaments", {}),
        ...["get_athletes", "get_match_results", "list_match_dates", "get_sponsors", "get_teams"].map((c) => call(c, { tournamentId: TOURNAMENT_ID })),
      ]);
      times.push(performance.now() - start);
      await new Promise((r) => setTimeout(r, 300));
    }
    say("bare", times);
  }

  window.addEventListener("load", () => {
    new MutationObserver((changes) => {
      if (!timing || !current || current.shown !== undefined) return;
      if (!changes.some((change) => /อัปเดต/.test(change.target.textContent ?? ""))) return;
      const load = current;
      load.shown = performance.now() - load.start;
      requestAnimationFrame(() =>
        setTimeout(() => {
          load.drawn = performance.now() - load.start;
          say("load", load);
          if (loads.length === LOADS + 1) localStorage.setItem(CHANGE_KEY, "1");
          if (loads.length === 2 * LOADS + 1) void bare();
        }, 0),
      );
    }).observe(document.body, { subtree: true, characterData: true, childList: true });
  });
})();
