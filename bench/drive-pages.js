// The page bench's part inside the program (bench/pages-desktop.mjs), after lines that define
// TOURNAMENT_ID, ATHLETES, RUNS, CYCLES, PAGES (label, route, loading commands of each page),
// KEYS (how many of each key the bench types), SCORE_ARGS (a score card's arguments for the bare
// save), NAME_MARK and the helpers of page-helpers.js. It reports in console lines
// "bench-pages: <kind> <JSON>" (standard error), its times as Date.now() so that the bench can
// set them beside its own:
//   first: the main window's first page has painted (the bench reads the memory meanwhile);
//   opened {route, run, at, shown}: a page opened from the sidebar (from the help page) at `at`,
//     its first athlete row drawn and painted at `shown` (on the pages that list no names, their
//     figures); waited {route, run, at}: nothing done since, for as long again and 3 s more, in
//     which the bench sees the program go idle; page {route, floor}: once every run is done, the
//     page's own loading commands through the same bridge, the median of RUNS;
//   board {x, y}: the score board is open with a cell in the middle of its grid at x, y in the
//     window, which the bench clicks; then focused, and for each key the bench types with the X
//     keyboard: typed {at} when a digit reached the cell, key {key, at, handled, drawn} for an
//     Enter or an arrow: when the page took it, how long its handlers ran, when the next frame was
//     drawn; plain: the floor's two plain inputs beside the grid, where an Enter sends the bare
//     save through the same bridge and moves the focus to the other input, with the same key
//     reports and saved {ms}, the bare save's round trip;
//   cycled {pauses}: CYCLES times through every page, each until it shows its data; all {pauses}:
//     on the help page 3 s later; idle {pauses}: 20 s later. Pauses are the times the page's
//     main thread could not run a 10 ms timer for more than 50 ms in those spans.
/* global TOURNAMENT_ID, ATHLETES, RUNS, CYCLES, PAGES, KEYS, SCORE_ARGS, NAME_MARK, until, openSidebarPage, sleep */
(() => {
  if (window.top !== window || window.__TALLYROOK__.label !== "main") return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value = {}) => console.error(`bench-pages: ${kind} ${JSON.stringify(value)}`);
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const main = () => document.querySelector("main");
  // Painted: the frame after the change has been drawn (a task after the next animation frame).
  const framed = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

  // Whether the page at `route` shows its data: an athlete's name in a drawn row, or, on the
  // pages that list no names, their figures.
  const shows = {
    // The count of athletes on its card: the tournament bar and the heading hold the tournament's
    // name, which holds the same figure before any data has come.
    "/": () =>
      [...(main()?.querySelectorAll("div") ?? [])].some(
        (box) => box.textContent === "นักกีฬาทั้งหมด" && box.previousElementSibling?.textContent === String(ATHLETES),
      ),
    "/budget": () => main()?.textContent.includes(`${ATHLETES} คน`),
  };
  const showsNames = () => main()?.textContent.includes(NAME_MARK);

  async function waitShown(route) {
    const shown = shows[route] ?? showsNames;
    const end = performance.now() + 120000;
    while (!shown()) {
      if (performance.now() > end) throw new Error(`${route}: nothing shown within 120 s`);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    await framed();
  }

  async function openFromHelp(label, route) {
    await openSidebarPage("วิธีใช้");
    await until("the help page", () => location.pathname === "/help");
    await framed();
    await sleep(300);
    const opening = Date.now();
    await openSidebarPage(label);
    await waitShown(route);
    return opening;
  }

  async function openPage(page, run) {
    const at = await openFromHelp(page.label, page.route);
    const shown = Date.now();
    say("opened", { route: page.route, run, at, shown });
    await sleep(shown - at + 3000);
    say("waited", { route: page.route, run, at: Date.now() });
  }

  async function floor(page) {
    const start = performance.now();
    await Promise.all(page.commands.map(([command, args]) => window.__TALLYROOK__.invoke(command, { tournamentId: TOURNAMENT_ID, ...args })));
    return performance.now() - start;
  }

  // Every key the bench types: when the page took it (its first handler), how long the page's
  // handlers ran, and when the next frame was drawn.
  function reportKeys() {
    let taking = null;
    window.addEventListener(
      "keydown",
      (event) => {
        taking = { key: event.key, at: Date.now(), start: performance.now() };
      },
      true,
    );
    window.addEventListener("keydown", () => {
      const key = taking;
      if (key === null) return;
      taking = null;
      const handled = performance.now() - key.start;
      framed().then(() => say("key", { key: key.key, at: key.at, handled, drawn: Date.now() }));
    });
    document.addEventListener("input", () => say("typed", { at: Date.now() }), true);
  }

  const keysTyped = (count) => {
    let seen = 0;
    return new Promise((resolve) =>
      window.addEventListener("keyup", function counted() {
        if (++seen < count) return;
        window.removeEventListener("keyup", counted);
        resolve();
      }),
    );
  };

  async function scoreKeys() {
    await openSidebarPage("กระดานคะแนน");
    await waitShown("/score-board");
    const scroller = document.querySelector("[data-grid-scroller]");
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
    await framed();
    await sleep(1000);
    const box = scroller.getBoundingClientRect();
    const line = document
      .elementsFromPoint(box.left + box.width / 2, box.top + box.height / 2)
      .find((element) => element.matches("[data-score-line]"));
    const cell = line.querySelector('input[data-column="A-1"]').getBoundingClientRect();
    // The board's keys: a digit before each Enter, then the arrows.
    const boardKeys = keysTyped(2 * KEYS.enter + KEYS.down + KEYS.right);
    const onFocus = (event) => {
      if (!event.target.dataset?.scoreCell) return;
      document.removeEventListener("focusin", onFocus);
      say("focused");
    };
    document.addEventListener("focusin", onFocus);
    say("board", { x: Math.round(cell.left + cell.width / 2), y: Math.round(cell.top + cell.height / 2) });
    await boardKeys;

    // The floor of a key: the least any page does for an Enter, in two plain inputs beside the
    // grid: the bare save sent through the same bridge, the focus moved to the other input, and
    // the next frame drawn.
    const plain = [0, 1].map((i) => {
      const input = document.createElement("input");
      input.value = "4";
      // Where the window shows it whatever is scrolled: a focus scrolls nothing.
      input.style.cssText = `position: fixed; top: 0; left: ${i * 4}rem; width: 3rem;`;
      document.body.append(input);
      return input;
    });
    const saves = [];
    plain.forEach((input, i) =>
      input.addEventListener("keydown", (event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        const start = performance.now();
        window.__TALLYROOK__
          .invoke("set_gate_score", { ...SCORE_ARGS, strokes: 2 + (saves.length % 5) })
          .then(() => saves.push(performance.now() - start));
        plain[1 - i].focus();
      }),
    );
    plain[0].focus();
    await framed();
    const floorKeys = keysTyped(KEYS.enter);
    say("plain");
    await floorKeys;
    await until("the bare saves", () => saves.length === KEYS.enter);
    say("saved", { ms: median(saves) });
    plain.forEach((input) => input.remove());
    document.activeElement?.blur();
  }

  // The times the main thread could not run a 10 ms timer for more than 50 ms, since the last
  // call of `taken`: how many, and the longest, in ms.
  function pauses() {
    let found = [];
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      if (now - last > 60) found.push(now - last - 10);
      last = now;
      setTimeout(tick, 10);
    };
    tick();
    return () => {
      const taken = found.sort((a, b) => b - a);
      found = [];
      return { count: taken.length, longest: taken[0] ?? 0, total: taken.reduce((a, b) => a + b, 0) };
    };
  }

  async function drive() {
    await until("the first page", () => document.querySelector("aside nav a"), 120000);
    await waitShown("/");
    reportKeys();
    await sleep(1000);
    say("first");
    await sleep(4000);
    for (const page of PAGES) {
      const floors = [];
      for (let run = 0; run < RUNS; run++) {
        await openPage(page, run);
        floors.push(await floor(page));
      }
      say("page", { route: page.route, floor: median(floors) });
      // The bench reads the memory meanwhile.
      await sleep(1500);
    }
    await scoreKeys();
    const taken = pauses();
    for (let cycle = 0; cycle < CYCLES; cycle++) {
      for (const page of PAGES) {
        await openSidebarPage(page.label);
        await waitShown(page.route);
        await sleep(500);
      }
    }
    say("cycled", { pauses: taken() });
    await openSidebarPage("วิธีใช้");
    await framed();
    await sleep(3000);
    say("all", { pauses: taken() });
    await sleep(20000);
    say("idle", { pauses: taken() });
  }

  window.addEventListener("load", () => {
    drive().catch((e) => say("fault", e && e.message ? e.message : String(e)));
  });
})();
