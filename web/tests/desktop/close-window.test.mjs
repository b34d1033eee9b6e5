// Closing the desktop program's main window the way a window manager does (WM_DELETE_WINDOW)
// while a stroke is typed into a score cell and not yet committed: the page saves it before the
// window goes, and the program then ends with exit code 0; so it is when the program is told to
// end (SIGTERM, the same way an update ends it). The window waits for that save also
// when another process holds the tournament file longer than the window's bound for a silent
// page, and stays open showing the failure when the file is held past SQLite's busy wait; the
// next close sends the stroke again. A page that never finishes does not keep the window: it
// goes within its bound. Nor does a read of a workbook on a share that never answers (a FUSE
// file system of scripts/hung-share.py): the window goes and the program ends within a moment,
// the stroke stored. A backup to a share whose every write is slow (the same script's slow-writes
// mode), started in the tournament bar and saved through its dialog, holds no save of a stroke; a
// closed window waits for it, saying so (the manage popover where it was started gives way to
// the line), and goes once it is written; one that does not finish keeps the window, saying so,
// and a second close ends the program, which leaves no temporary file of it. Told to end (SIGTERM)
// during a backup whose write the share holds, the program ends within its bound, abandoning the
// backup and saying so: it leaves nothing of it where the share answers late, and says which file
// it left where the share does not answer. An export to such a share whose page was left for
// another keeps the closed window, saying so above the page, until the file is whole. While an
// export, a backup or a print to a file on such a share is held there, another page chosen in the
// sidebar shows at once with its rows, and the file is whole once the share lets the write go.
// The cases on a share are skipped, saying why, where no FUSE file system can be mounted. The
// desktop test driver runs the program with drive-close.js or drive-backup.js in its
// pages; the digit is typed with the X keyboard (xdotool), and the file is held by a sqlite3
// process (BEGIN EXCLUSIVE). Needs an X display (scripts/desktop-close runs it under Xvfb) and,
// for the shares, /dev/fuse. Screenshots of what the official sees are kept in
// web/test-results/desktop/.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import {
  closeWindowTool,
  mainWindow,
  mountHungShare,
  pageReports,
  prepareDriver,
  programEnded,
  realInput,
  storedCards,
  timeUntilGone,
  WAIT_MS,
  whileRunning,
  windowShown,
  within,
} from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results/desktop");
const DAY = "2026-04-04";
// How long the window waits for a page that answers nothing, after its last command was
// answered (native/shell/wkg.windows.cpp), and SQLite's busy wait of every connection.
const BOUND_MS = 2000;
const BUSY_WAIT_MS = 5000;
// What a loaded machine may add to a bound of the program before the test sees it kept: the
// page's work before the bound begins, and the test's looks at the screen (2.7 s were seen with
// five busy tasks a core). Less than what a fault would add: the bound of a save under way (20 s)
// or of the end's wait for one (12 s) in place of a shorter one.
const MARGIN_MS = 5000;
// How long the ended program waits for a command that changes nothing, and for one that changes
// something, and then for the removal of the temporary files of writes it ends without, as long
// (native/app/gtk.desktop.cpp).
const END_MS = 1000;
const END_CHANGES_MS = 12000;
const END_REMOVAL_MS = END_CHANGES_MS;
// How long a window waits for a backup or an export of its page (web/src/widgets/close-wait.ts).
const CLOSE_WAIT_MS = JSON.parse(readFileSync(resolve(import.meta.dirname, "../../src/platform/window-close.json"), "utf8")).pageWaitsForWriteMs;
// The line the score board adds to a failed save that kept the window open.
const STAYED_OPEN = "หน้าต่างนี้ยังไม่ปิด เพราะบันทึกคะแนนไม่สำเร็จ";
// What the tournament bar says while a closed window waits for a backup, and when it stayed.
const BACKUP_WAITING = "กำลังสำรองข้อมูล — หน้าต่างจะปิดเองเมื่อสำรองเสร็จ";
const BACKUP_UNFINISHED = "หน้าต่างนี้ยังไม่ปิด เพราะสำรองข้อมูลยังไม่เสร็จ";
// What the frame says when the window is closed while an export of a page that was left is saved.
const EXPORT_WAITING = "กำลังบันทึกไฟล์ที่ส่งออก — หน้าต่างจะปิดเองเมื่อบันทึกเสร็จ";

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
  await within(
    new Promise((resolveHeld, reject) => {
      createInterface({ input: holder.stdout }).once("line", (line) => (line === "held" ? resolveHeld() : reject(new Error(line))));
      void exited.then(() => reject(new Error("sqlite3 ended before it held the file")));
    }),
    "sqlite3 holding the tournament file",
  );
  return {
    release: async () => {
      holder.stdin.end("COMMIT;\n");
      await within(exited, "the end of sqlite3 after its commit");
    },
  };
}

/** Keeps a screenshot of the screen in web/test-results/desktop/, for a look at what the official sees. */
function screenshot(name) {
  mkdirSync(artefacts, { recursive: true });
  execFileSync("import", ["-window", "root", join(artefacts, name)]);
}

/** Types `path` into the save dialog once it is up and saves, as an official does. */
async function answerSaveDialog(path) {
  const dialog = await windowShown("^บันทึกไฟล์$");
  execFileSync("xdotool", ["windowfocus", "--sync", dialog]);
  execFileSync("xdotool", ["key", "ctrl+a"]);
  execFileSync("xdotool", ["type", path]);
  execFileSync("xdotool", ["key", "Return"]);
}

/** The check of the SQLite file `file` and the name of its tournament, read from a copy of it. */
function backupContent(file) {
  const copy = join(work, `backup-${Date.now()}.db`);
  copyFileSync(file, copy);
  const query = (sql) => execFileSync("sqlite3", [copy, sql], { encoding: "utf8" }).trim();
  try {
    return { check: query("PRAGMA integrity_check"), name: query("SELECT name FROM tournaments") };
  } finally {
    rmSync(copy, { force: true });
  }
}

/**
 * Runs the program with drive-backup.js and the constants `defines` (WRITE, LEAVE, KEEP_POPOVER),
 * which start a write of a file the user chooses (by default a backup of the tournament through
 * the tournament bar) and, for a backup or an export, types `destination` into its save dialog.
 * With LEAVE the official then goes from the registration page, where the write was started, to
 * the score board through the sidebar, once `leave()` has settled, and the board must show with its
 * first score cell within `shownWithin` ms of that click. The program gets the further arguments
 * `args`. Then it hands `body` the session: { window, said(kind), the next report of that kind from
 * the page; typeStroke(digit), which types it into the first score cell and leaves the cell with
 * Tab; close(), the window's close request; end(), which tells the program to end (SIGTERM);
 * ended, which settles when the program has ended (programEnded) }. A failure first runs
 * `onFailure()` (which lets go of what may keep the program from ending, a write held by a
 * share), then ends the program and is thrown. Answers what `body` answered,
 * how long after the click the board showed (shownAfter, with LEAVE), the exit code, standard
 * error and the stored strokes.
 */
async function backupThen(
  destination,
  body,
  { defines = {}, leave = async () => {}, shownWithin = WAIT_MS, args = [], onFailure = async () => {} } = {},
) {
  const driver = await prepareDriver("backup", seed, "drive-backup.js", { WRITE: "backup", LEAVE: false, KEEP_POPOVER: false, ...defines });
  try {
    const child = driver.start(args);
    const ended = programEnded(child);
    const { said, stderr } = pageReports(child, "drive-backup");
    const { outcome, code } = await whileRunning(child, () => session().catch(async (failure) => {
      await onFailure();
      throw failure;
    }));
    return { ...outcome, code, stderr: stderr(), strokes: await storedStrokes(driver.data) };

    async function session() {
      await said("dialog");
      // A print's dialog is answered by the test driver.
      if (defines.WRITE !== "pdf") await answerSaveDialog(destination);
      let clicked;
      const input = realInput(child);
      if (defines.LEAVE) {
        // The official goes to another page while the file is being written.
        const [linkX, linkY] = (await said("link")).split(" ");
        await leave();
        clicked = (await input.click(mainWindow(), linkX, linkY)).sent;
      }
      const cell = clicked
        ? within(said("cell"), "the score board after the click on its link", shownWithin - (performance.now() - clicked))
        : said("cell");
      const [x, y] = (await cell).split(" ");
      const shownAfter = clicked && Math.round(performance.now() - clicked);
      const window = mainWindow();
      assert.ok(window, "the main window is on the screen");
      const typeStroke = async (digit) => {
        await input.click(window, x, y);
        await said("focused");
        await input.type(digit);
        await input.key("Tab");
      };
      const outcome = await body({ window, said, typeStroke, close: () => closeWindow(window), end: () => child.kill("SIGTERM"), ended });
      return { outcome, shownAfter };
    }
  } finally {
    driver.remove();
  }
}

/**
 * Runs the program, types `digit` into the first score cell without Enter, then hands `close`
 * the session: { data, tournamentId, window, said(kind), close(), end(), ended }, where `said`
 * answers the next report of that kind from the page, `close` sends the window's close request,
 * `end` tells the program to end (SIGTERM) and `ended` settles when it has ended (programEnded).
 * Answers what `close` answered, the exit code, standard error and the stored strokes.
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
    const ended = programEnded(child);
    const { said, stderr } = pageReports(child, "drive-close");
    const { outcome, code } = await whileRunning(child, async () => {
      const [x, y] = (await said("cell")).split(" ");
      const window = mainWindow();
      assert.ok(window, "the main window is on the screen");
      const input = realInput(child);
      await input.click(window, x, y);
      await said("focused");
      await input.type(digit);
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
    const start = performance.now();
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
    const start = performance.now();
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
    const closed = performance.now();
    close();
    let alert = await said("alert");
    const failedAfter = Math.round(performance.now() - closed);
    // The failure, then why the window stays, which may come a moment later.
    while (!alert.includes(STAYED_OPEN)) alert = await said("alert");
    // Well past the bound, the window is still there.
    await sleep(BOUND_MS + 1000);
    const stayed = mainWindow() === window;
    screenshot("close-save-failed.png");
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
        const start = performance.now();
        stop(session);
        const limit = END_MS + MARGIN_MS;
        const timer = new Promise((resolveTimer) => setTimeout(resolveTimer, limit, "running"));
        if ((await Promise.race([session.ended, timer])) === "running")
          throw new Error(`the program was still running ${limit / 1000} s after it was asked to end`);
        return Math.round(performance.now() - start);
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

test("a backup to a share whose writes are slow holds no save of a stroke, and a closed window waits for it, saying so", async (t) => {
  // The share holds the backup's writes until it is told to let them go; then each of the about
  // 45 writes of the tournament's file takes 0.1 s.
  const share = await mountHungShare(t, null, ["--slow-writes", "0.1", "--held"]);
  if (!share) return;
  try {
    const destination = join(share.folder, "backup.db");
    const { outcome, code, stderr, strokes } = await backupThen(destination, async ({ window, said, typeStroke, close }) => {
      await share.said("write");
      // A stroke typed while the backup's write is held is saved: the save does not wait for it.
      const typed = performance.now();
      await typeStroke("6");
      await said("saved");
      const savedAfter = Math.round(performance.now() - typed);
      const closed = performance.now();
      close();
      const line = await said("line");
      await sleep(500);
      const waited = mainWindow() === window;
      screenshot("close-backup-waits.png");
      // The window goes once the backup is written.
      share.release();
      await share.said("wrote");
      const gone = await timeUntilGone(CLOSE_WAIT_MS, closed);
      return { savedAfter, line, waited, gone };
    });
    assert.equal(code, 0, stderr);
    assert.deepEqual(strokes, ["A1=6"]);
    t.diagnostic(`the stroke was saved ${outcome.savedAfter} ms after it was typed; the window went ${outcome.gone} ms after its close`);
    assert.equal(outcome.line, BACKUP_WAITING);
    assert.equal(outcome.waited, true, "the window waited for the backup");
    // The backup is whole, under its name, and nothing else of it is left.
    assert.deepEqual(readdirSync(share.folder), ["backup.db"]);
    assert.deepEqual(backupContent(destination), { check: "ok", name: "ชิงถ้วยปิดหน้าต่าง" });
  } finally {
    await share.unmount();
  }
});

test("a backup that does not finish keeps the closed window, saying so; a second close ends the program, and nothing of the backup stays", async (t) => {
  // The share holds the backup's writes for longer than the window waits, and after the second
  // close lets the about 45 writes of the tournament's file go at 0.5 s each: more than the end
  // waits, and well within the end's wait for the removal of the unfinished copy.
  const WRITE_S = 0.5;
  const share = await mountHungShare(t, null, ["--slow-writes", String(WRITE_S), "--held"]);
  if (!share) return;
  try {
    const destination = join(share.folder, "backup.db");
    const { outcome, code, stderr } = await backupThen(destination, async ({ window, said, close, ended }) => {
      await share.said("write");
      const closed = performance.now();
      close();
      assert.equal(await said("line"), BACKUP_WAITING);
      // The manage popover, where the backup was started, gives way to the line.
      const popover = await said("popover");
      const line = await said("line");
      const stayedAfter = Math.round(performance.now() - closed);
      await sleep(1000);
      const stayed = mainWindow() === window;
      screenshot("close-backup-unfinished.png");
      // Closed again, the window goes without waiting, and the program ends within its bound.
      share.release();
      const again = performance.now();
      close();
      const gone = await timeUntilGone(BOUND_MS + MARGIN_MS, again);
      await ended;
      return { line, popover, stayedAfter, stayed, gone, endedAfter: Math.round(performance.now() - again) };
    }, { defines: { KEEP_POPOVER: true } });
    assert.equal(code, 0, stderr);
    t.diagnostic(`the window said why it stayed ${outcome.stayedAfter} ms after its close; closed again, it went after ${outcome.gone} ms and the program ended after ${outcome.endedAfter} ms`);
    assert.equal(outcome.popover, "closed", "the manage popover closed when the line showed");
    assert.ok(outcome.line.startsWith(BACKUP_UNFINISHED), outcome.line);
    assert.ok(outcome.stayedAfter >= CLOSE_WAIT_MS, `the window gave up after ${outcome.stayedAfter} ms`);
    assert.equal(outcome.stayed, true, "the window stayed");
    // The removal of the unfinished copy waits for the write under way when the program ends: one
    // more write of the share.
    assert.ok(
      outcome.endedAfter < END_CHANGES_MS + WRITE_S * 1000 + MARGIN_MS,
      `the program ended ${outcome.endedAfter} ms after the second close`,
    );
    // The backup was abandoned: its temporary file is gone, and no file took its name.
    assert.deepEqual(readdirSync(share.folder), []);
  } finally {
    await share.unmount();
  }
});

// Told to end during a backup whose write the share holds: the end waits for the backup, then
// abandons it and removes its temporary file, which waits for the share's answer to the write
// under way. A share that answers late, after the end's wait for the backup and within its wait
// for the removal, is left with nothing of the backup; one that does not answer keeps the file,
// and holds the end no longer than those two waits.
for (const [how, answersAfter] of [
  ["answers late", END_CHANGES_MS + END_REMOVAL_MS / 2],
  ["does not answer", null],
]) {
  test(`told to end during a backup to a share that ${how}, the program ends within its bound, saying what it left`, async (t) => {
    // Once they are let go, the about 45 writes of the tournament's file take 0.1 s each.
    const share = await mountHungShare(t, null, ["--slow-writes", "0.1", "--held"]);
    if (!share) return;
    try {
      const destination = join(share.folder, "backup.db");
      const { outcome, code, stderr } = await backupThen(destination, async ({ end, ended }) => {
        await share.said("write");
        const told = performance.now();
        end();
        if (answersAfter !== null) {
          await sleep(answersAfter);
          share.release();
        }
        const bound = END_CHANGES_MS + END_REMOVAL_MS + MARGIN_MS;
        const inTime = await Promise.race([ended.then(() => true), sleep(bound - (performance.now() - told)).then(() => false)]);
        const endedAfter = Math.round(performance.now() - told);
        // The program's thread in the write ends, and with it the process, only once the share
        // answers.
        share.release();
        assert.ok(inTime, `the program was still running ${bound} ms after it was told to end`);
        return { endedAfter };
      });
      assert.equal(code, 0, stderr);
      t.diagnostic(`the program ended ${outcome.endedAfter} ms after it was told to`);
      // The backup was abandoned, saying so, and no file took its name.
      assert.ok(stderr.includes(`tallyrook: ended before ${destination} was written`), stderr);
      const left = readdirSync(share.folder);
      if (answersAfter !== null) {
        assert.deepEqual(left, [], "the temporary file of the backup stayed");
        assert.ok(stderr.includes("the unfinished copy was removed"), stderr);
      } else {
        // The removal, which waits in the system for the write under way, did not end within its
        // bound; it may still go through as the process ends (the write is cut off then), so the
        // copy the program names stays or is gone.
        const named = /its unfinished copy (.*) could not be removed/.exec(stderr);
        assert.ok(named, stderr);
        assert.equal(dirname(named[1]), share.folder);
        assert.match(basename(named[1]), /^\.tallyrook-[0-9a-f]{16}\.tmp$/);
        assert.ok(left.every((name) => name === basename(named[1])), String(left));
      }
    } finally {
      await share.unmount();
    }
  });
}

test("an export whose page was left keeps the closed window until its file is written, saying so", async (t) => {
  // The share holds the export's writes until it is told to let them go; then each takes 0.5 s,
  // and the workbook takes one or two of them.
  const share = await mountHungShare(t, null, ["--slow-writes", "0.5", "--held"]);
  if (!share) return;
  try {
    const destination = join(share.folder, "players.xlsx");
    const { outcome, code, stderr } = await backupThen(
      destination,
      async ({ window, said, close }) => {
        // The page that exports was left for the score board while the file is being written.
        const closed = performance.now();
        close();
        const line = await said("line");
        await sleep(500);
        const waited = mainWindow() === window;
        screenshot("close-export-left-waits.png");
        share.release();
        await share.said("wrote");
        const gone = await timeUntilGone(CLOSE_WAIT_MS, closed);
        return { line, waited, gone };
      },
      { defines: { WRITE: "excel", LEAVE: true }, leave: () => share.said("write") },
    );
    assert.equal(code, 0, stderr);
    t.diagnostic(`the window went ${outcome.gone} ms after its close`);
    assert.equal(outcome.line, EXPORT_WAITING);
    assert.equal(outcome.waited, true, "the window waited for the export");
    // The workbook is whole, under its name, and nothing else of it is left.
    assert.deepEqual(readdirSync(share.folder), ["players.xlsx"]);
    assert.match(execFileSync("unzip", ["-t", destination], { encoding: "utf8" }), /No errors detected/);
  } finally {
    await share.unmount();
  }
});

// How long after the click on another page's link that page must show, while the write stays
// held: it shows in a second or two, and a page kept behind the write never shows before the write
// ends, which the share holds for good until the page has shown. A bound for a loaded machine.
const SHOWN_WITHIN_MS = 30_000;

for (const [what, write, name, checkWhole] of [
  ["an export", "excel", "players.xlsx", (file) => assert.match(execFileSync("unzip", ["-t", file], { encoding: "utf8" }), /No errors detected/)],
  ["a backup", "backup", "backup.db", (file) => assert.deepEqual(backupContent(file), { check: "ok", name: "ชิงถ้วยปิดหน้าต่าง" })],
  // The test driver names the print's file after the page and writes it into the share.
  ["a print to a file", "pdf", null, (file) => assert.match(execFileSync("pdfinfo", [file], { encoding: "utf8" }), /^Pages:\s+[1-9]/m)],
]) {
  test(`another page chosen while ${what} to a share is held shows at once with its rows, and the file is whole`, async (t) => {
    // The share holds every write until it is told to let them go, then takes each in 0.05 s.
    const share = await mountHungShare(t, null, ["--slow-writes", "0.05", "--held"]);
    if (!share) return;
    try {
      const { outcome, shownAfter, code, stderr } = await backupThen(
        name && join(share.folder, name),
        async ({ end, ended }) => {
          // The score board showed with its first score cell while the write was held: no file
          // has its name yet, only the program's unfinished copy.
          const unfinished = readdirSync(share.folder);
          share.release();
          await share.said("wrote");
          end();
          await ended;
          return { unfinished };
        },
        {
          defines: { WRITE: write, LEAVE: true },
          leave: () => share.said("write"),
          shownWithin: SHOWN_WITHIN_MS,
          args: write === "pdf" ? ["--print-to", share.folder] : [],
          // A program held in a write of the share ends only once the share has gone.
          onFailure: () => share.unmount(),
        },
      );
      assert.equal(code, 0, stderr);
      t.diagnostic(`the score board showed ${shownAfter} ms after the click`);
      assert.ok(outcome.unfinished.every((entry) => entry.startsWith(".tallyrook-")), `${outcome.unfinished}`);
      const files = readdirSync(share.folder);
      assert.equal(files.length, 1, `${files}`);
      if (name) assert.equal(files[0], name);
      checkWhole(join(share.folder, files[0]));
    } finally {
      await share.unmount();
    }
  });
}
