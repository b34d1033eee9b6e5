// Keys and clicks reach the page in the order they were made, also on a busy machine: the web
// engine sends a window's keys and its pointer's clicks to the page in queues of their own, and a
// click made while the page was still behind the keys before it could reach it first, those keys
// then going where the click put the focus (strokes stored on another athlete). Here the program
// runs on one core beside two processes that keep that core busy, and its page takes each key
// slower than it is typed; on the team board at 1024 × 768 a scorer clicks an athlete's first
// gate, types a stroke and Tab for each of the 24 gates at 20 ms a key, and a second later clicks
// the first gate of another athlete (not the one Tab leads to), for eight athletes. Every stroke
// must be stored in its own athlete's gate, none on another, none missing. Then on the
// registration form: an ID card number typed at 20 ms a key and, without waiting for the page, a
// click into the phone field and a phone number: each number in its own field. The desktop test
// driver runs the program with drive-typing.js and drive-form-order.js in its pages. Needs an X display without a window
// manager and without key repeat (scripts/desktop-typing runs it under Xvfb at 1024 × 768).
import assert from "node:assert/strict";
import { execFile, execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";
import { closeWindowTool, jsonReports, pageReports, prepareDriver, processTree, stopProgram, timeUntilGone, WAIT_MS, whileRunning, windowShown, xdotool } from "./driver.mjs";
import { boardWindow, GATES, HEIGHT, KEY_DELAY_MS, KEY_WORK_MS, seedTeamBoard, storedTeamStrokes, TEAM, WIDTH } from "./team-board-fixture.mjs";

// How long the scorer waits after an athlete's last key before clicking the next athlete.
const PAUSE_MS = 1000;
const ATHLETES = 8;
// How long the page may take to take every key, on a busy core: far longer than it takes.
const TAKEN_WITHIN_MS = 300_000;
const GONE_WITHIN_MS = 180_000;
const RUN_LIMIT_MS = 600_000;
// The core the program shares with the load.
const CORE = 0;

// Added to the page before drive-typing.js: says every 250 ms where the first gate of every row
// is and whether it is in sight ("cells <json: [{row, x, y, shown}]>"), and keeps the board from
// scrolling sideways as Tab goes through the gates, so that a row's first gate stays where the
// scorer saw it (the keys still go to the gate that has the focus, in sight or not).
const WHERE_CELLS = `if (window.top === window) {
  document.addEventListener("scroll", (event) => { if (event.target.scrollLeft) event.target.scrollLeft = 0; }, true);
  setInterval(() => {
    const main = document.querySelector("main");
    if (!main) return;
    const view = main.getBoundingClientRect();
    const cells = [...document.querySelectorAll('input[data-score-cell][data-column="A-1"]')].map((input) => {
      const at = input.getBoundingClientRect();
      const shown = at.left >= view.left && at.top >= view.top && at.bottom <= Math.min(view.bottom, window.innerHeight);
      return { row: input.dataset.row, x: Math.round(at.left + at.width / 2), y: Math.round(at.top + at.height / 2), shown };
    });
    if (cells.length > 0) console.log("drive-typing: cells " + JSON.stringify(cells));
  }, 250);
}`;

let work;
let closeWindow;
const load = [];

before(() => {
  work = mkdtempSync(join(tmpdir(), "tallyrook-desktop-click-order-"));
  closeWindow = closeWindowTool(work);
});
after(() => {
  for (const busy of load) busy.kill("SIGKILL");
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Keeps the core CORE busy with two processes of its own until the test ends. */
function loadCore() {
  for (let i = 0; i < 2; i++) load.push(spawn("taskset", ["-c", String(CORE), "sh", "-c", "while :; do :; done"], { stdio: "ignore" }));
}

/** Pins every process and thread of the program to the core CORE (those started later inherit it). */
function pin(pid) {
  for (const each of processTree(pid)) {
    try {
      execFileSync("taskset", ["-a", "-p", "-c", String(CORE), each], { stdio: "ignore" });
    } catch {
      // A process that has ended meanwhile.
    }
  }
}

test("strokes typed with Tab and a click on the next athlete each land in their own athlete's gates on a busy core", async (t) => {
  const driver = await prepareDriver("click-order", seedTeamBoard, "drive-typing.js", { TEAM, WIDTH, KEY_WORK_MS, HELD_KEY: "F2" }, WHERE_CELLS);
  try {
    loadCore();
    const child = driver.start();
    pin(child.pid);
    const { said, stderr, reports } = pageReports(child, "drive-typing");
    const expected = [];
    const { code } = await whileRunning(child, async () => {
      const window = await boardWindow(WIDTH, HEIGHT);
      await said("rows");
      // The web processes have started by now: every one on the busy core too.
      pin(child.pid);
      const strokesOf = (n, cell) => {
        const athleteId = cell.row.slice(`${TEAM}:`.length);
        const keys = [];
        for (const [c, course] of ["A", "B"].entries())
          for (let gate = 1; gate <= GATES; gate++) {
            const strokes = ((n * 7 + c * GATES + gate) % 5) + 1;
            keys.push(String(strokes), "Tab");
            expected.push(`${athleteId} ${course}${gate}=${strokes}`);
          }
        return keys;
      };
      const taken = () => Number(reports.findLast((r) => r.kind === "taken")?.text ?? 0);
      const latestCells = () => JSON.parse(reports.findLast((r) => r.kind === "cells").text);
      // Where the gates are once the board stands at its width (said after its rows).
      const from = reports.length;
      for (const end = performance.now() + TAKEN_WITHIN_MS; !reports.slice(from).some((r) => r.kind === "cells"); await new Promise((r) => setTimeout(r, 50)))
        assert.ok(performance.now() < end, "the page said nothing of where its gates are");
      // The first athlete as the page keeps up, so that the board stands as it will from then on
      // (the first save shows a line above it); then where every row's first gate is.
      const first = latestCells()[0];
      const firstKeys = strokesOf(0, first);
      xdotool("mousemove", "--window", window, first.x, first.y, "click", 1);
      await promisify(execFile)("xdotool", ["key", "--delay", String(KEY_DELAY_MS), ...firstKeys]);
      for (const end = performance.now() + TAKEN_WITHIN_MS; taken() < firstKeys.length; await new Promise((r) => setTimeout(r, 250)))
        assert.ok(performance.now() < end, `the page took ${taken()} of the first athlete's ${firstKeys.length} keys`);
      await new Promise((r) => setTimeout(r, 1000));
      const cells = latestCells();
      t.diagnostic(JSON.stringify(cells));
      // The athletes whose row and the next are in sight (the Tab after an athlete's last gate
      // goes on to the next row), but the first.
      const shown = cells.filter((cell, i) => i > 0 && cell.shown && cells[i + 1]?.shown).slice(0, ATHLETES - 1);
      assert.ok(shown.length >= 4, `only ${shown.length} athletes in sight with the row after them`);
      // Every other athlete, then the ones between: the next click is never where Tab leads.
      const order = [...shown.filter((_, i) => i % 2 === 0), ...shown.filter((_, i) => i % 2 === 1)];
      for (const [n, cell] of order.entries()) {
        const keys = strokesOf(n + 1, cell);
        // The click and the keys go as the scorer makes them, whether or not the page keeps up.
        xdotool("mousemove", "--window", window, cell.x, cell.y, "click", 1);
        await promisify(execFile)("xdotool", ["key", "--delay", String(KEY_DELAY_MS), ...keys]);
        await new Promise((r) => setTimeout(r, PAUSE_MS));
      }
      // Once the page has taken every key (it counts them as "taken"), the window is closed: a
      // close stores what was typed and not yet stored.
      const sent = (order.length + 1) * 4 * GATES;
      for (const end = performance.now() + TAKEN_WITHIN_MS; taken() < sent; await new Promise((r) => setTimeout(r, 250)))
        assert.ok(performance.now() < end, `the page took ${taken()} of the ${sent} keys within ${TAKEN_WITHIN_MS / 1000} s`);
      closeWindow(window);
      const gone = await timeUntilGone(GONE_WITHIN_MS);
      t.diagnostic(`${order.length + 1} athletes typed; the window went ${gone} ms after its close`);
    }, RUN_LIMIT_MS);
    assert.equal(code, 0, stderr());
    assert.deepEqual(await storedTeamStrokes(driver.data), expected.sort());
  } finally {
    for (const busy of load.splice(0)) busy.kill("SIGKILL");
    driver.remove();
  }
});

test("an ID card number typed quickly and a click into the phone field right after each fill their own field on a busy core", async (t) => {
  const driver = await prepareDriver("form-order", seedTeamBoard, "drive-form-order.js", { KEY_WORK_MS });
  const program = driver.start();
  try {
    loadCore();
    pin(program.pid);
    const { reports, reported } = jsonReports(program, "drive-form-order", WAIT_MS);
    const window = await windowShown("^Tallyrook$");
    const fields = await reported("the form's fields", (r) => r.kind === "fields");
    pin(program.pid);
    const ID_CARD = "3100501234567";
    const PHONE = "0812345678";
    const type = (text) => promisify(execFile)("xdotool", ["key", "--delay", String(KEY_DELAY_MS), ...text]);
    xdotool("mousemove", "--window", window, fields.idCard.x, fields.idCard.y, "click", 1);
    await type(ID_CARD);
    xdotool("mousemove", "--window", window, fields.phone.x, fields.phone.y, "click", 1);
    await type(PHONE);
    // Once every digit is in the fields, or they have stood still for 10 s (digits gone astray).
    const latest = () => reports.findLast((r) => r.kind === "values")?.value ?? { phone: "", idCard: "" };
    let values = latest();
    for (let still = performance.now(); values.phone.length + values.idCard.length < ID_CARD.length + PHONE.length; ) {
      await new Promise((r) => setTimeout(r, 250));
      const now = latest();
      if (JSON.stringify(now) !== JSON.stringify(values)) still = performance.now();
      else if (performance.now() - still > 10_000) break;
      values = now;
    }
    t.diagnostic(JSON.stringify(values));
    assert.deepEqual(values, { phone: PHONE, idCard: ID_CARD });
  } finally {
    for (const busy of load.splice(0)) busy.kill("SIGKILL");
    await stopProgram(program);
    driver.remove();
  }
});
