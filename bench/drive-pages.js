// The page bench's part inside the program (bench/pages-desktop.mjs), after lines that define
// TOURNAMENT_ID, ATHLETES, RUNS, PAGES (label, route, loading commands of each page), SCORE_ARGS
// (a score card's arguments for the bare save) and the helpers of page-helpers.js. The main
// window makes the tournament current and, once its first page has painted, says so and waits
// for the bench to read its memory; then opens each page from the sidebar RUNS times, each time
// from the help page, until the page's first athlete row is drawn and painted, and runs the
// page's loading commands through the same bridge RUNS times (the floor); then presses Enter
// and the arrows on the score board and sends the bare save; then says that every page was
// shown. Reports are console lines "bench-pages: <kind> <JSON>" (standard error).
/* global TOURNAMENT_ID, ATHLETES, RUNS, PAGES, SCORE_ARGS, NAME_MARK, until, openSidebarPage, painted, sleep */
(() => {
  if (window.top !== window || window.__TALLYROOK__.label !== "main") return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`bench-pages: ${kind} ${JSON.stringify(value)}`);
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const main = () => document.querySelector("main");
  // Painted: the frame after the change has been drawn (a task after the next animation frame).
  const framed = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

  // Whether the page at `route` shows its data: an athlete's name in a drawn row, or, on the
  // pages that list no names, their figures.
  const shows = {
    "/": () => main()?.textContent.includes(ATHLETES.toLocaleString("en-US")) || main()?.textContent.includes(String(ATHLETES)),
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

  async function openPage(page) {
    await openSidebarPage("วิธีใช้");
    await until("the help page", () => location.pathname === "/help");
    await framed();
    await sleep(300);
    const start = performance.now();
    await openSidebarPage(page.label);
    await waitShown(page.route);
    return performance.now() - start;
  }

  async function floor(page) {
    const start = performance.now();
    await Promise.all(page.commands.map(([command, args]) => window.__TALLYROOK__.invoke(command, { tournamentId: TOURNAMENT_ID, ...args })));
    return performance.now() - start;
  }

  // Enter and the arrows in the score board's cells, dispatched to the focused cell as the
  // browser would: the time of the page's own handlers, and until the next frame is drawn.
  async function scoreKeys() {
    await openSidebarPage("กระดานคะแนน");
    await waitShown("/score-board");
    const scroller = document.querySelector("[data-grid-scroller]");
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
    await framed();
    await sleep(300);
    const box = scroller.getBoundingClientRect();
    const line = document
      .elementsFromPoint(box.left + box.width / 2, box.top + box.height / 2)
      .find((element) => element.matches("[data-score-line]"));
    let cell = line.querySelector('input[data-column="A-1"]');
    cell.focus();
    await framed();
    const press = async (key, value) => {
      const input = document.activeElement;
      if (value !== undefined) {
        input.value = value;
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }
      const start = performance.now();
      input.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
      const handled = performance.now() - start;
      await framed();
      const drawn = performance.now() - start;
      if (document.activeElement === input) throw new Error(`${key} did not move`);
      // The save's answer before the next key, as a person typing at a normal pace.
      await sleep(250);
      return { handled, drawn };
    };
    const enter = [];
    const arrows = [];
    for (let i = 0; i < 2 * RUNS + 4; i++) enter.push(await press("Enter", String(2 + (i % 5))));
    for (let i = 0; i < RUNS + 2; i++) arrows.push(await press("ArrowDown"));
    for (let i = 0; i < RUNS + 2; i++) arrows.push(await press("ArrowRight"));
    // The floor of a key: the least any page does for an Enter, in two plain inputs beside the
    // grid: the bare save sent through the same bridge, the focus moved to the other input, and
    // the next frame drawn; and the bare save's own round trip.
    const plain = [0, 1].map((i) => {
      const input = document.createElement("input");
      input.value = "4";
      // Where the window shows it whatever is scrolled: a focus scrolls nothing.
      input.style.cssText = `position: fixed; top: 0; left: ${i * 4}rem; width: 3rem;`;
      document.body.append(input);
      return input;
    });
    const floors = [];
    const saves = [];
    for (let i = 0; i < 2 * RUNS + 4; i++) {
      plain[i % 2].focus();
      await framed();
      // As between two keys: the last frame well behind.
      await sleep(250);
      const start = performance.now();
      const saved = window.__TALLYROOK__
        .invoke("set_gate_score", { ...SCORE_ARGS, strokes: 2 + (i % 5) })
        .then(() => saves.push(performance.now() - start));
      plain[(i + 1) % 2].focus();
      const handled = performance.now() - start;
      await framed();
      floors.push({ handled, drawn: performance.now() - start });
      await saved;
    }
    plain.forEach((input) => input.remove());
    const pick = (list, key) => median(list.map((entry) => entry[key]));
    say("keys", {
      enterHandled: pick(enter, "handled"),
      enterDrawn: pick(enter, "drawn"),
      arrowHandled: pick(arrows, "handled"),
      arrowDrawn: pick(arrows, "drawn"),
      floorHandled: pick(floors, "handled"),
      floorDrawn: pick(floors, "drawn"),
      save: median(saves),
    });
    document.activeElement?.blur();
  }

  async function drive() {
    await until("the first page", () => document.querySelector("aside nav a"), 120000);
    await waitShown("/");
    await sleep(1000);
    say("first", {});
    await sleep(4000);
    for (const page of PAGES) {
      const opened = [];
      const floors = [];
      for (let run = 0; run < RUNS; run++) {
        opened.push(await openPage(page));
        floors.push(await floor(page));
      }
      say("page", { route: page.route, opened: median(opened), floor: median(floors) });
      // The bench reads the memory meanwhile.
      await sleep(1500);
    }
    await scoreKeys();
    await openSidebarPage("วิธีใช้");
    await framed();
    await sleep(3000);
    say("all", {});
    await sleep(20000);
    say("idle", {});
  }

  window.addEventListener("load", () => {
    drive().catch((e) => say("fault", e && e.message ? e.message : String(e)));
  });
})();
