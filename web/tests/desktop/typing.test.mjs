// Typing a whole day of a team's cards into the score board as fast as a practised scorer does,
// then closing the window at once: at 1024 × 768, on the team board of 16 athletes, a stroke and
// Enter for each of the 384 cells, 20 ms a key with the X keyboard (xdotool), each line's
// stored total checked before the next line is typed. The page takes each key slower than that
// (as on a machine without a GPU, and made so on any machine), so the last line's keys are
// still waiting for it when the window is closed; every stroke must be stored all the same, in
// its own cell, and no key may land anywhere but in a score cell. Before typing, a key held down
// for 1.5 s must arrive once: the X server repeats no key. The desktop test driver runs the
// program with drive-typing.js in its pages. Needs an X display without a window manager
// (scripts/desktop-typing runs it under Xvfb at 1024 × 768, without key repeat).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";
import { closeWindowTool, pageReports, prepareDriver, realInput, timeUntilGone, WAIT_MS, whileRunning } from "./driver.mjs";
import { boardWindow, GATES, HEIGHT, KEY_DELAY_MS, KEY_WORK_MS, seedTeamBoard, storedTeamStrokes, TEAM, WIDTH } from "./team-board-fixture.mjs";

// The page may still be taking the keys when the window is closed, as long as it takes them.
const GONE_WITHIN_MS = 180_000;
// How long a typed line may take to be stored: far longer than the few seconds it takes.
const LINE_WAIT_MS = 60_000;
// The team board's lines: four teams of four.
const LINES = 16;
// The bound of the whole run: its steps' own bounds together (the page's first words and the
// click taken, every line stored, the window gone). A busy machine takes each step several times
// longer than a quiet one; a tighter bound ended the program in the middle of a line.
const RUN_LIMIT_MS = 2 * WAIT_MS + LINES * LINE_WAIT_MS + GONE_WITHIN_MS;
// A key the board does nothing with, held down longer than an X server waits before it repeats a
// key (660 ms by default): the test's X server must repeat none, or a key typed while xdotool is
// descheduled between its press and its release on a busy machine would come twice.
const HELD_KEY = "F2";
const HOLD_MS = 1500;

let work;
let closeWindow;

before(() => {
  work = mkdtempSync(join(tmpdir(), "tallyrook-desktop-typing-"));
  closeWindow = closeWindowTool(work);
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

/**
 * Waits until the page says that the program stores the total `line.total` for the athlete of
 * `line` (`what` names the line in the failure, with how many of the `sent` keys the page had
 * taken: a page behind its keys, or keys lost), `LINE_WAIT_MS` at the most.
 */
async function storedTotal(reports, line, what, sent) {
  for (const end = performance.now() + LINE_WAIT_MS; ; await new Promise((r) => setTimeout(r, 50))) {
    const fault = reports.find((r) => r.kind === "fault");
    if (fault) throw new Error(`drive-typing: fault ${fault.text}`);
    const stored = JSON.parse(reports.findLast((r) => r.kind === "stored")?.text ?? "{}")[line.athleteId];
    if (stored === line.total) return;
    const taken = reports.findLast((r) => r.kind === "taken")?.text ?? 0;
    assert.ok(
      performance.now() < end,
      `${what}: the stored total is ${stored ?? "none"}, not ${line.total}, ${LINE_WAIT_MS / 1000} s after it was typed; the page had taken ${taken} of the ${sent} keys sent`,
    );
  }
}

test("every stroke typed at 20 ms a key on the team board is stored, also when the window closes right after", async (t) => {
  const driver = await prepareDriver("typing", seedTeamBoard, "drive-typing.js", { TEAM, WIDTH, KEY_WORK_MS, HELD_KEY });
  try {
    const child = driver.start();
    const { said, stderr, reports } = pageReports(child, "drive-typing");
    const expected = [];
    const { code } = await whileRunning(child, async () => {
      const window = await boardWindow(WIDTH, HEIGHT);
      const rows = JSON.parse(await said("rows"));
      assert.equal(rows.length, LINES);
      const [x, y] = (await said("cell")).split(" ");
      const input = realInput(child);
      await input.click(window, x, y);
      // As a scorer does, typing begins once the cell shows it has the focus.
      assert.equal(await said("focused"), "A-1");
      await input.keyDown(HELD_KEY);
      await new Promise((r) => setTimeout(r, HOLD_MS));
      await input.keyUp(HELD_KEY);

      // A stroke from 1 to 5 for every cell, row by row, course A then B; Enter goes on.
      const lines = rows.map((row, r) => {
        const athleteId = row.slice(`${TEAM}:`.length);
        const keys = [];
        let total = 0;
        for (const [c, course] of ["A", "B"].entries())
          for (let gate = 1; gate <= GATES; gate++) {
            const strokes = ((r * 2 * GATES + c * GATES + gate) % 5) + 1;
            keys.push(String(strokes), "Return");
            expected.push(`${athleteId} ${course}${gate}=${strokes}`);
            total += strokes;
          }
        return { athleteId, keys, total };
      });
      // Line by line, each line's keys as fast as a practised scorer types them, ahead of the page
      // (what this test is about: the engine keeps a window's keys in order in a queue of their
      // own); before the next line, the line's total as the program stored it, so that a key
      // lost or doubled shows at its line. The last line is not waited for: the window is closed
      // while the page is still taking its keys.
      const typing = performance.now();
      let lastTyped = 0;
      // The keys sent so far, as the page counts what it takes: the held key's press too.
      let sent = 1;
      for (const [r, line] of lines.entries()) {
        const start = performance.now();
        await promisify(execFile)("xdotool", ["key", "--delay", String(KEY_DELAY_MS), ...line.keys]);
        lastTyped = Math.round(performance.now() - start);
        sent += line.keys.length;
        if (r < lines.length - 1) await storedTotal(reports, line, `line ${r + 1}`, sent);
      }
      closeWindow(window);
      const typed = Math.round(performance.now() - typing);
      const taken = Number(reports.findLast((r) => r.kind === "taken")?.text ?? 0);
      const gone = await timeUntilGone(GONE_WITHIN_MS);
      const keys = lines.length * lines[0].keys.length;
      t.diagnostic(
        `${keys} keys sent in ${typed} ms, the last line's ${lines.at(-1).keys.length} in ${lastTyped} ms; the page had taken about ${taken} when the window was closed, which went ${gone} ms later`,
      );
    }, RUN_LIMIT_MS);
    assert.equal(code, 0, stderr());
    assert.deepEqual(
      reports.filter((r) => r.kind === "held").map((r) => r.text),
      ["press"],
      `${HELD_KEY} held for ${HOLD_MS} ms came more than once: the X server repeats keys (scripts/desktop-env.sh starts it without)`,
    );
    assert.deepEqual(
      reports.filter((r) => r.kind === "stray").map((r) => r.text),
      [],
      "every key went into a score cell",
    );
    assert.deepEqual(await storedTeamStrokes(driver.data), expected.sort());
  } finally {
    driver.remove();
  }
});
