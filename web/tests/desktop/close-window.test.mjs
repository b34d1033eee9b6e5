// Closing the desktop program's main window the way a window manager does (WM_DELETE_WINDOW)
// while a stroke is typed into a score cell and not yet committed: the page saves it before the
// window goes, and the program then ends with exit code 0; so it is when the program is told to
// end (SIGTERM, the same way an update ends it). The window waits for that save also
// when another process holds the tournament file longer than the window's bound for a silent
// page, and stays open showing the failure when the file is held past SQLite's busy wait; the
// next close sends the stroke again. A page that never finishes does not keep the window: it
// goes within its bound. Nor does a read of a workbook on a share that never answers (a FUSE
// file system of scripts/hung-share.py; skipped, saying why, where none can be mounted): the
// window goes and the program ends within a moment, the stroke stored. The
// desktop test driver runs the program with drive-close.js in its pages; the digit is typed with
// the X keyboard (xdotool), and the file is held by a sqlite3 process (BEGIN EXCLUSIVE). Needs an
// X display (scripts/desktop-close runs it under Xvfb) and, for the share, /dev/fuse. A
// screenshot of the failure is kept in web/test-results/desktop/.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import {
  closeWindowTool,
  mainWindow,
  mountHungShare,
  pageReports,
  prepareDriver,
  storedCards,
  timeUntilGone,
  whileRunning,
} from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results/desktop");
const DAY = "2026-04-04";
// How long the window waits for a page that answers nothing, after its last command was
// answered (native/shell/wkg.windows.cpp), and SQLite's busy wait of every connection.
const BOUND_MS = 2000;
const BUSY_WAIT_MS = 5000;
// What a loaded machine may add to the bound before the window is seen gone.
const MARGIN_MS = 3000;
// How long the ended program waits for a command that changes nothing (native/app/gtk.desktop.cpp).
const END_MS = 1000;
// The line the score board adds to a failed save that kept the window open.
const STAYED_OPEN = "หน้าต่างนี้ยังไม่ปิด เพราะบันทึกคะแนนไม่สำเร็จ";

let work;
let closeWindow;

before(() => {
  work = mkdtempSync(join(tmpdir(), "tallyrook-desktop-close-"));
  closeWindow = closeWindowTool(work);
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((resolveSleep) => setTimeout(resolveSleep, ms));

/** One tournament with a match day and one athlete. */
async function seed(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", { name: "ชิงถ้วยปิดหน้าต่าง", eventDate: DAY, venue: null, format: "open" });
  await invoke("create_match_date", { tournamentId, matchDate: DAY });
  await invoke("add_athlete", {
    tournamentId,
    name: "สมปอง ปิดไว",
    age: 40,
    sex: "male",
    address: null,
    province: "ชลบุรี",
    phone: null,
    idCard: null,
    matchType: "บุคคล",
    medicalCondition: "ไม่มี",
  });
  return tournamentId;
}

/** The strokes stored in the data folder, as "A1=7". */
async function storedStrokes(data) {
  const cards = await storedCards(data);
  return cards.flatMap((card) => card.gates.map((g) => `${g.course}${g.gateNumber}=${g.strokes}`));
}

/** Holds the tournament file with a write lock of another process until `release()`. */
async function holdFile(data, tournamentId) {
  const holder = spawn("sqlite3", [join(data, "tournaments", `${tournamentId}.db`)], { stdio: ["pipe", "pipe", "inherit"] });
  const exited = new Promise((resolveExit) => holder.once("exit", resolveExit));
  holder.stdin.write("BEGIN EXCLUSIVE;\n.print held\n");
  await new Promise((resolveHeld, reject) => {
    createInterface({ input: holder.stdout }).once("line", (line) => (line === "held" ? resolveHeld() : reject(new Error(line))));
    void exited.then(() => reject(new Error("sqlite3 ended before it held the file")));
  });
  return {
    release: async () => {
      holder.stdin.end("COMMIT;\n");
      await exited;
    },
  };
}

/**
 * Runs the program, types `digit` into the first score cell without Enter, then hands `close`
 * the session: { data, tournamentId, window, said(kind), close(), end(), ended }, where `said`
 * answers the next report of that kind from the page, `close` sends the window's close request,
 * `end` tells the program to end (SIGTERM) and `ended` settles when it has ended. Answers what
 * `close` answered, the exit code, standard error and the stored strokes.
 */
async function typeThen(digit, defines, close) {
  let tournamentId;
  const driver = await prepareDriver("close", async (invoke) => (tournamentId = await seed(invoke)), "drive-close.js", {
    HOLD_CLOSE: false,
    READ_FROM: null,
    ...defines,
  });
  try {
    const child = driver.start();
    const ended = new Promise((resolveEnd) => child.once("exit", resolveEnd));
    const { said, stderr } = pageReports(child, "drive-close");
    const { outcome, code } = await whileRunning(child, async () => {
      const [x, y] = (await said("cell")).split(" ");
      const window = mainWindow();
      assert.ok(window, "the main window is on the screen");
      execFileSync("xdotool", ["mousemove", "--window", window, x, y, "click", "1"]);
      execFileSync("xdotool", ["type", digit]);
      assert.equal(await said("typed"), digit);
      return close({
        data: driver.data,
        tournamentId,
        window,
        said,
        close: () => closeWindow(window),
        end: () => child.kill("SIGTERM"),
        ended,
      });
    });
    return { outcome, code, stderr: stderr(), strokes: await storedStrokes(driver.data) };
  } finally {
    driver.remove();
  }
}

test("a stroke typed and not committed is stored when the main window is closed", async () => {
  const { code, stderr, strokes } = await typeThen("7", { HOLD_CLOSE: false }, async ({ close }) => {
    close();
    await timeUntilGone();
  });
  assert.equal(code, 0, stderr);
  assert.deepEqual(strokes, ["A1=7"]);
});

test("a stroke typed and not committed is stored when the program is told to end, as an update ends it", async () => {
  const { code, stderr, strokes } = await typeThen("8", { HOLD_CLOSE: false }, async ({ data, tournamentId, end }) => {
    // While the save waits for the file, the window stays and the program goes on.
    const file = await holdFile(data, tournamentId);
    const released = sleep(BOUND_MS + 1000).then(() => file.release());
    end();
    await timeUntilGone();
    await released;
  });
  assert.equal(code, 0, stderr);
  assert.deepEqual(strokes, ["A1=8"]);
});

test("a page that never finishes lets the main window go within its bound", async (t) => {
  const { outcome: gone, code, stderr, strokes } = await typeThen("6", { HOLD_CLOSE: true }, async ({ close }) => {
    const start = Date.now();
    close();
    return timeUntilGone(undefined, start);
  });
  assert.equal(code, 0, stderr);
  // The page's own save went out and was answered before the window went.
  assert.deepEqual(strokes, ["A1=6"]);
  // The bound counts from that answer, which comes at once.
  t.diagnostic(`the window went ${gone} ms after its close`);
  assert.ok(gone >= BOUND_MS, `the window went after ${gone} ms, before its bound`);
  assert.ok(gone < BOUND_MS + MARGIN_MS, `the window went only after ${gone} ms`);
});

test("the main window waits for a save while another process holds the tournament file longer than the bound", async (t) => {
  const HELD_MS = BOUND_MS + 1500;
  const { outcome: gone, code, stderr, strokes } = await typeThen("5", { HOLD_CLOSE: false }, async ({ data, tournamentId, close }) => {
    const file = await holdFile(data, tournamentId);
    const start = Date.now();
    const released = sleep(HELD_MS).then(() => file.release());
    close();
    const gone = await timeUntilGone(undefined, start);
    await released;
    return gone;
  });
  assert.equal(code, 0, stderr);
  assert.deepEqual(strokes, ["A1=5"]);
  t.diagnostic(`the file was held ${HELD_MS} ms; the window went ${gone} ms after its close`);
  assert.ok(gone >= HELD_MS, `the window went after ${gone} ms, while the save still waited`);
});

test("with the tournament file held past the busy wait the main window stays and shows the failure, and the next close stores the stroke", async () => {
  const { outcome, code, stderr, strokes } = await typeThen("4", { HOLD_CLOSE: false }, async ({ data, tournamentId, window, said, close }) => {
    const file = await holdFile(data, tournamentId);
    const closed = Date.now();
    close();
    let alert = await said("alert");
    const failedAfter = Date.now() - closed;
    // The failure, then why the window stays, which may come a moment later.
    while (!alert.includes(STAYED_OPEN)) alert = await said("alert");
    // Well past the bound, the window is still there.
    await sleep(BOUND_MS + 1000);
    const stayed = mainWindow() === window;
    // Kept for a look at what the official sees.
    mkdirSync(artefacts, { recursive: true });
    execFileSync("import", ["-window", "root", join(artefacts, "close-save-failed.png")]);
    await file.release();
    close();
    await timeUntilGone();
    return { alert, failedAfter, stayed };
  });
  assert.equal(code, 0, stderr);
  assert.match(outcome.alert, /database is locked/);
  assert.ok(outcome.alert.includes(STAYED_OPEN), outcome.alert);
  assert.ok(outcome.failedAfter >= BUSY_WAIT_MS, `the save failed after ${outcome.failedAfter} ms`);
  assert.equal(outcome.stayed, true, "the main window stayed open after the save failed");
  assert.deepEqual(strokes, ["A1=4"]);
});

for (const [what, args, how, stop] of [
  ["a workbook", [], "the main window is closed", (session) => session.close()],
  // The read then waits inside the reading of a part, holding what the reader holds meanwhile.
  ["a workbook's part", ["--directory-answers"], "the program is told to end", (session) => session.end()],
]) {
  test(`a read of ${what} on a share that never answers does not keep the program when ${how}`, async (t) => {
    const share = await mountHungShare(t, "สูตรรางวัล.xlsx", args);
    if (!share) return;
    try {
      const { outcome: endedAfter, code, stderr, strokes } = await typeThen("3", { READ_FROM: share.file }, async (session) => {
        // The program's read of the workbook waits in the system.
        await share.reading();
        const start = Date.now();
        stop(session);
        const limit = END_MS + MARGIN_MS;
        const timer = new Promise((resolveTimer) => setTimeout(resolveTimer, limit, "running"));
        if ((await Promise.race([session.ended, timer])) === "running")
          throw new Error(`the program was still running ${limit / 1000} s after it was asked to end`);
        return Date.now() - start;
      });
      assert.equal(code, 0, stderr);
      // The stroke typed before was stored all the same.
      assert.deepEqual(strokes, ["A1=3"]);
      t.diagnostic(`the program ended ${endedAfter} ms after it was asked to`);
    } finally {
      await share.unmount();
    }
  });
}
