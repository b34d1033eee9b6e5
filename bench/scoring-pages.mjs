// The scoring pages in headless Chromium against the loopback test host (not part of CI):
//   1. the score board opened at 200, 1,000 and 2,500 athletes, each with a complete card: from
//      the sidebar click until the first row shows its strokes and the page has painted;
//      floor: the page's data, its four commands (get_athletes, get_match_results,
//      list_match_dates, get_teams) as bare fetches side by side with their JSON parsed; goal:
//      6 times the floor plus 400 ms; then the grid scrolled to its end: from the scroll until
//      the last row shows its strokes and the page has painted (goal 1 s);
//   2. an arrow key on the score board at 200 and at 2,500 rows: from the key's dispatch until
//      the next cell has the focus and the page is laid out again (budget 16 ms each, and the
//      two within 1.5 times of each other); also until the next frame has been drawn; floor: a
//      plain table of as many inputs whose key handler focuses the neighbour;
//   3. a committed cell at 2,500 rows: from the Enter that commits it until the program's answer
//      to its set_gate_score has arrived (budget 50 ms), with the page's own part (Enter until the
//      call is sent) and the time until the page's code has the answer (after the frame drawn
//      after the key, which headless Chromium draws slowly here, floor included); floor: the plain table, whose Enter sends the same command by a bare
//      fetch and moves on, so that the floor too waits for the frame drawn after the key; the
//      command alone by a bare fetch is shown as well;
//   4. one display refresh at 1,000 athletes: from the first of its six calls until its lists
//      are painted (budget 300 ms); floor: the six calls by bare fetches and JSON parsing.
// Each figure is the median of several runs; the ratio is ours over the floor of the same run.
//
// Run after scripts/build:  node bench/scoring-pages.mjs
import { openSession } from "../web/tests/browser/harness.mjs";

const DAY = "2026-03-01";
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gates = (seed) =>
  ["A", "B"].flatMap((course) =>
    Array.from({ length: 12 }, (_, i) => ({ course, gateNumber: i + 1, strokes: 2 + ((seed * 7 + i * 3) % 4) })),
  );

/** A tournament of `count` athletes in individual play, each with a full card; half of them women when `mixed`. */
async function tournamentWith(session, name, count, mixed = false) {
  const { id: tournamentId } = await session.invoke("create_tournament", { name, eventDate: DAY, venue: null, format: "open" });
  await session.invoke("create_match_date", { tournamentId, matchDate: DAY });
  const athletes = Array.from({ length: count }, (_, i) => ({
    name: `นักกีฬา ${String(i).padStart(4, "0")}`,
    age: 20 + (i % 50),
    sex: mixed && i % 2 ? "female" : "male",
    province: "ชลบุรี",
    matchType: "บุคคล",
  }));
  await session.invoke("import_athletes", { tournamentId, athletes });
  const stored = await session.invoke("get_athletes", { tournamentId });
  for (let i = 0; i < stored.length; i += 50) {
    await Promise.all(
      stored.slice(i, i + 50).map((athlete, k) =>
        session.invoke("save_match_result", {
          tournamentId,
          athleteId: athlete.id,
          matchDate: DAY,
          event: "",
          teamId: null,
          gates: gates(i + k),
        }),
      ),
    );
  }
  // The board shows the newest athlete first: the first registered is its last row.
  return { tournamentId, athleteId: stored[0].id, lastRow: stored[stored.length - 1].id };
}

/** The score board's rows of inputs as a plain table written by hand, for the floors. */
function plainTable(rows) {
  let html = "<table><tbody>";
  for (let r = 0; r < rows; r++) {
    html += `<tr><td>นักกีฬา ${r}</td>`;
    for (let c = 0; c < 24; c++) html += `<td><input type="text" inputmode="numeric" value="${2 + ((r + c) % 4)}"></td>`;
    html += "<td>-</td><td>-</td><td>-</td></tr>";
  }
  return html + "</tbody></table>";
}

/** A figure without a budget, with its floor when there is one. */
function line(label, ours, floor) {
  const against = floor === undefined ? "" : `   floor ${floor.toFixed(1).padStart(6)} ms`;
  console.log(`${label.padEnd(44)} ${ours.toFixed(1).padStart(7)} ms${against}`);
}

function report(label, ours, floor, budget) {
  const verdict = ours < budget ? "within" : "OVER";
  console.log(
    `${label.padEnd(44)} ${ours.toFixed(1).padStart(7)} ms   floor ${floor.toFixed(1).padStart(6)} ms   ` +
      `ratio ${(ours / floor).toFixed(2).padStart(6)}   budget ${budget} ms (${verdict})`,
  );
}

/** The score board of the tournament, once its first row shows its strokes. */
async function boardPage(session, tournament) {
  const page = await session.newPage("/");
  await page.setViewportSize({ width: 1920, height: 1080 });
  await session.selectTournament(page, tournament.tournamentId, "/score-board");
  await page.waitForFunction(() => document.querySelector("input[data-score-cell]")?.value, null, { timeout: 120000 });
  return page;
}

/** A cell of a row in the middle of the grid, scrolled into the middle of the screen. */
async function middleBoardCell(page) {
  await page.locator("[data-grid-scroller]").evaluate((element) => (element.scrollTop = (element.scrollHeight - element.clientHeight) / 2));
  const row = await page.waitForFunction(() => {
    const scroller = document.querySelector("[data-grid-scroller]");
    const box = scroller.getBoundingClientRect();
    const line = document.elementsFromPoint(box.left + box.width / 2, box.top + box.height / 2).find((e) => e.matches("[data-score-line]"));
    return line?.querySelector("input")?.dataset.row;
  });
  return page.locator(`input[data-row="${await row.jsonValue()}"][data-column="A-6"]`);
}

/**
 * The score board opened from the sidebar five times, each time until its first row shows its
 * strokes and the page has painted, then scrolled to its end until the last row does; and the
 * page's four loading commands by bare fetches, five times. Medians.
 */
async function openedBoards(session, { tournamentId, lastRow }) {
  const page = await session.newPage("/");
  await page.setViewportSize({ width: 1920, height: 1080 });
  await session.selectTournament(page, tournamentId, "/");
  await page.locator("aside nav a").first().waitFor();
  const opened = [];
  const scrolled = [];
  for (let run = 0; run < 5; run++) {
    const times = await page.evaluate(async (last) => {
      const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const until = async (shown) => {
        while (!shown()) await new Promise((resolve) => requestAnimationFrame(resolve));
        await painted();
      };
      const link = (text) => [...document.querySelectorAll("aside nav a")].find((a) => a.textContent === text);
      const start = performance.now();
      link("กระดานคะแนน").click();
      await until(() => document.querySelector("input[data-score-cell]")?.value);
      const opened = performance.now() - start;
      const scroller = document.querySelector("[data-grid-scroller]");
      const scrolledAt = performance.now();
      scroller.scrollTop = scroller.scrollHeight;
      await until(() => document.querySelector(`input[data-row="${last}"][data-column="B-12"]`)?.value);
      const scrolled = performance.now() - scrolledAt;
      link("แดชบอร์ด").click();
      await painted();
      return { opened, scrolled };
    }, lastRow);
    opened.push(times.opened);
    scrolled.push(times.scrolled);
  }
  const data = [];
  for (let run = 0; run < 5; run++) {
    data.push(
      await page.evaluate(async (tournamentId) => {
        const call = (name) =>
          fetch(`/invoke/${name}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ tournamentId }) }).then((r) => r.json());
        const start = performance.now();
        await Promise.all(["get_athletes", "get_match_results", "list_match_dates", "get_teams"].map(call));
        return performance.now() - start;
      }, tournamentId),
    );
  }
  await page.close();
  return { opened: median(opened), scrolled: median(scrolled), data: median(data) };
}

// Times every arrow key in the page: from its dispatch (the first listener of all) until after
// its last handler, when the focused cell's box is read (style and layout done), and until the
// next frame has been drawn.
function timeArrowKeys() {
  window.__keys = [];
  let key = null;
  addEventListener(
    "keydown",
    (event) => {
      if (!event.key.startsWith("Arrow")) return;
      key = { start: performance.now(), laidOut: 0, drawn: 0 };
      window.__keys.push(key);
    },
    true,
  );
  addEventListener("keydown", () => {
    if (!key) return;
    const timed = key;
    key = null;
    document.activeElement.getBoundingClientRect();
    timed.laidOut = performance.now() - timed.start;
    requestAnimationFrame(() => setTimeout(() => (timed.drawn = performance.now() - timed.start), 0));
  });
}

/** Ten presses of each arrow from a cell in the middle of the grid, each after the last is drawn. */
async function pressArrows(page, cell) {
  await cell.click();
  await page.evaluate(timeArrowKeys);
  let n = 0;
  for (const arrow of ["ArrowRight", "ArrowDown", "ArrowLeft", "ArrowUp"]) {
    for (let i = 0; i < 10; i++) {
      await page.keyboard.press(arrow);
      await page.waitForFunction((count) => window.__keys.length === count && window.__keys[count - 1].drawn > 0, ++n);
    }
  }
  return page.evaluate(() => window.__keys);
}

/** A cell in the middle of the plain table's rows. */
const middleCell = (page, selector, rows) => page.locator(selector).nth(24 * Math.floor(rows / 2) + 5);

/**
 * A plain table of as many inputs, on the test host's address, whose key handler only focuses
 * the neighbour, and whose Enter also sends the cell's stroke to the host as a bare fetch.
 */
async function plainTablePage(board, rows, { tournamentId, athleteId }) {
  const page = await board.context().newPage();
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.goto(new URL("/floor", board.url()).href);
  await page.setContent(`<!doctype html><meta charset=utf-8><body>${plainTable(rows)}</body>`, { timeout: 120000 });
  await page.evaluate(
    ({ tournamentId, athleteId, day }) => {
      document.body.addEventListener("keydown", (event) => {
        const cell = event.target.parentElement;
        const row = cell.parentElement;
        const column = [...row.children].indexOf(cell);
        if (event.key === "Enter") {
          const strokes = Number(event.target.value);
          fetch("/invoke/set_gate_score", {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ tournamentId, athleteId, matchDate: day, event: "", teamId: null, course: "B", gateNumber: 12, strokes }),
          });
        }
        const target = {
          ArrowRight: cell.nextElementSibling,
          Enter: cell.nextElementSibling,
          ArrowLeft: cell.previousElementSibling,
          ArrowDown: row.nextElementSibling?.children[column],
          ArrowUp: row.previousElementSibling?.children[column],
        }[event.key]?.querySelector("input");
        if (!target) return;
        event.preventDefault();
        target.focus();
        target.select();
      });
    },
    { tournamentId, athleteId, day: DAY },
  );
  return page;
}

/**
 * Twenty cells of a middle row typed and committed with Enter: when each call went out, when the
 * program's answer arrived (the response's end in the page's resource timing: the stroke is
 * stored by then) and when the page's code had it (which waits for the frame drawn after the
 * key: the main thread is busy drawing while the answer is already in).
 */
async function committedCells(page, cell) {
  await page.evaluate(() => {
    window.__commits = [];
    performance.clearResourceTimings();
    performance.setResourceTimingBufferSize(10000);
    const fetchBefore = window.fetch;
    let pressed = 0;
    document.addEventListener("keydown", (event) => event.key === "Enter" && (pressed = performance.now()), true);
    window.fetch = async (...args) => {
      const at = pressed;
      const sent = performance.now() - at;
      const answer = await fetchBefore(...args);
      if (String(args[0]).endsWith("/set_gate_score")) window.__commits.push({ pressed: at, sent, answered: performance.now() - at });
      return answer;
    };
  });
  await cell.click();
  for (let i = 0; i < 20; i++) {
    await page.keyboard.type(String(7 + (i % 2)));
    await page.keyboard.press("Enter");
    await page.waitForFunction((n) => window.__commits.length === n, i + 1);
  }
  // A call's timing entry is added once its answer's body is in, a moment after the page has it.
  const timed = await page.waitForFunction(() => {
    const calls = performance.getEntriesByType("resource").filter((entry) => entry.name.endsWith("/set_gate_score"));
    if (calls.length < window.__commits.length) return null;
    return window.__commits.map((commit, i) => ({ ...commit, arrived: calls[i].responseEnd - commit.pressed }));
  });
  return timed.jsonValue();
}

/** The same command, twenty times, by a bare fetch from the page. */
function bareCalls(page, { tournamentId, athleteId }) {
  return page.evaluate(
    async ({ tournamentId, athleteId, day }) => {
      const times = [];
      for (let i = 0; i < 20; i++) {
        const start = performance.now();
        await fetch("/invoke/set_gate_score", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ tournamentId, athleteId, matchDate: day, event: "", teamId: null, course: "B", gateNumber: 12, strokes: 2 + (i % 5) }),
        });
        times.push(performance.now() - start);
      }
      return times;
    },
    { tournamentId, athleteId, day: DAY },
  );
}

const session = await openSession();
try {
  // 1. The score board opened at 200, 1,000 and 2,500 athletes, and scrolled to its end.
  const tournaments = {};
  for (const rows of [200, 1000, 2500]) {
    tournaments[rows] = await tournamentWith(session, `ตารางคะแนน ${rows} แถว`, rows);
    const { opened, scrolled, data } = await openedBoards(session, tournaments[rows]);
    const goal = 6 * data + 400;
    console.log(
      `${`score board, ${rows} rows, first row's strokes`.padEnd(44)} ${opened.toFixed(1).padStart(7)} ms   data ${data.toFixed(1).padStart(6)} ms   ` +
        `ratio ${(opened / data).toFixed(2).padStart(6)}   goal ${goal.toFixed(0)} ms (${opened <= goal ? "within" : "OVER"})`,
    );
    console.log(`${"  scrolled to the end, last row's strokes".padEnd(44)} ${scrolled.toFixed(1).padStart(7)} ms   goal 1000 ms (${scrolled <= 1000 ? "within" : "OVER"})`);
  }
  const board = tournaments[200];
  const large = tournaments[2500];

  // 2. An arrow key, and 3. a committed cell, at 200 and 2,500 rows.
  const arrows = {};
  for (const [rows, tournament] of [[200, board], [2500, large]]) {
    // Each page is measured while it is the one in front: a page behind is drawn seldom or never.
    const grid = await boardPage(session, tournament);
    const ours = await pressArrows(grid, await middleBoardCell(grid));
    const commits = rows === 2500 ? await committedCells(grid, await middleBoardCell(grid)) : [];
    const bare = await bareCalls(grid, tournament);
    const plain = await plainTablePage(grid, rows, tournament);
    const floor = await pressArrows(plain, middleCell(plain, "input", rows));
    const plainCommits = rows === 2500 ? await committedCells(plain, middleCell(plain, "input", rows)) : [];
    await plain.close();
    await grid.close();

    arrows[rows] = { ours, floor };
    const figure = (keys, of) => median(keys.map((k) => k[of]));
    report(`arrow key, ${rows} rows, until laid out`, figure(ours, "laidOut"), figure(floor, "laidOut"), 16);
    line("  until the next frame is drawn", figure(ours, "drawn"), figure(floor, "drawn"));
    if (rows === 2500) {
      report("committed cell to the program's answer, 2,500 rows", figure(commits, "arrived"), figure(plainCommits, "arrived"), 50);
      line("  the page's part (Enter until sent)", figure(commits, "sent"), figure(plainCommits, "sent"));
      line("  until the page's code has the answer", figure(commits, "answered"), figure(plainCommits, "answered"));
      line("  the same command by a bare fetch", median(bare));
    }
  }
  const growth = median(arrows[2500].ours.map((k) => k.laidOut)) / median(arrows[200].ours.map((k) => k.laidOut));
  console.log(`${"arrow key, 2,500 rows over 200 rows".padEnd(44)} ${growth.toFixed(2).padStart(7)}      budget 1.5 (${growth <= 1.5 ? "within" : "OVER"})`);

  // 4. One display refresh at 1,000 athletes.
  const big = await tournamentWith(session, "จอแสดงผล 1000 คน", 1000, true);
  const display = await session.context.newPage();
  await display.setViewportSize({ width: 1920, height: 1080 });
  await display.addInitScript(() => {
    window.__loadStarts = [];
    window.__painted = [];
    const fetchBefore = window.fetch;
    window.fetch = (...args) => {
      if (String(args[0]).endsWith("/list_tournaments")) window.__loadStarts.push(performance.now());
      return fetchBefore(...args);
    };
    new MutationObserver((changes) => {
      if (changes.some((change) => /อัปเดต/.test(change.target.textContent ?? "")))
        requestAnimationFrame(() => setTimeout(() => window.__painted.push(performance.now()), 0));
    }).observe(document, { subtree: true, characterData: true, childList: true });
  });
  await display.goto(`${session.host.url}/index.html?view=ranking-display&tournament=${big.tournamentId}&event=%E0%B8%9A%E0%B8%B8%E0%B8%84%E0%B8%84%E0%B8%A5`);
  await display.waitForFunction(() => window.__painted.length >= 4, null, { timeout: 30000 });
  const refreshes = await display.evaluate(() =>
    window.__painted.slice(0, 4).map((painted) => painted - Math.max(...window.__loadStarts.filter((s) => s < painted))),
  );
  const bareLoads = await display.evaluate(async (tournamentId) => {
    const call = (name, args) =>
      fetch(`/invoke/${name}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args) }).then((r) => r.json());
    const times = [];
    for (let i = 0; i < 5; i++) {
      const start = performance.now();
      await Promise.all([
        call("list_tournaments", {}),
        ...["get_athletes", "get_match_results", "list_match_dates", "get_sponsors", "get_teams"].map((name) => call(name, { tournamentId })),
      ]);
      times.push(performance.now() - start);
    }
    return times;
  }, big.tournamentId);
  report("display refresh, 1,000 athletes", median(refreshes), median(bareLoads), 300);
  await display.close();
} finally {
  await session.close();
}
