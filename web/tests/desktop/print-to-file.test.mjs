// A print to a file in the desktop program is written as every file the program writes: whole, in
// one step, and nowhere else. The desktop test driver runs the program with drive-print-file.js in
// its pages and answers its print dialog with "Print to File" to a PDF in a folder of the test's
// (--print-to); the registration page's Export menu prints it. The folders are FUSE file systems
// of scripts/hung-share.py where a case needs a stick that is slow, full, write-protected or that
// never answers; those cases are skipped, saying why, where no FUSE file system can be mounted.
//
// - Closed as the engine begins to print to a slow share, the main window waits, saying so, while
//   the engine prints (its web process, busy, answers nothing meanwhile) and while the file is
//   written, and goes once the PDF is whole.
// - A print to a write-protected folder or a full one fails, saying so in the page with the file it
//   could not write, and leaves nothing there.
// - A temporary folder (TMPDIR) that is full or write-protected fails no print to a folder with
//   room.
// - Told to end, or killed, while a share that never answers holds a print, the program leaves
//   nothing in its temporary folder, nor does it after its next start, which removes what an
//   earlier version left there of a print (a folder "tallyrook-print-XXXXXX").
//
// Needs an X display (scripts/desktop-close runs it under Xvfb) and, for the shares, /dev/fuse.
// Screenshots of what the official sees are kept in web/test-results/desktop/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import {
  closeWindowTool,
  mainWindow,
  mountHungShare,
  pageReports,
  prepareDriver,
  programEnded,
  timeUntilGone,
  WAIT_MS,
  webProcesses,
  whileRunning,
} from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results/desktop");
// The athlete whose line the PDF must hold (pdftotext cuts Thai words apart, the code stays whole).
const CODE = "P4417";
// How long the engine is kept busy printing (its web process stopped) once the window is asked to
// close: longer than a closing window waits for a page that answers nothing (5 s for the keys it
// has taken, then 2 s), shorter than it waits while a command of the page that changes something,
// or a print, is under way (20 s; native/shell/wkg.windows.cpp).
const ENGINE_BUSY_MS = 10000;
// How long a window waits for a write of its page (web/src/widgets/close-wait.ts).
const CLOSE_WAIT_MS = JSON.parse(readFileSync(resolve(import.meta.dirname, "../../src/platform/window-close.json"), "utf8")).pageWaitsForWriteMs;
// How long the ended program waits for a write it ends without, and then for the removal of its
// temporary file (native/app/gtk.desktop.cpp), and what a loaded machine may add to them.
const END_CHANGES_MS = 12000;
const END_REMOVAL_MS = END_CHANGES_MS;
const MARGIN_MS = 5000;
// What the Export menu says of a close while its file is being written, and of a failed export.
const EXPORT_WAITING = "กำลังบันทึกไฟล์ที่ส่งออก — หน้าต่างจะปิดเองเมื่อบันทึกเสร็จ";
const EXPORT_FAILED = "ส่งออกไม่สำเร็จ: ";

let work;
let closeWindow;

before(() => {
  work = mkdtempSync(join(tmpdir(), "tallyrook-desktop-print-file-"));
  closeWindow = closeWindowTool(work);
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((resolveSleep) => setTimeout(resolveSleep, ms));

/** One tournament with one athlete, whom the registration page lists. */
async function seed(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", { name: "ชิงถ้วยพิมพ์ไฟล์", eventDate: null, venue: null, format: "open" });
  await invoke("add_athlete", {
    tournamentId,
    name: `สมศรี พิมพ์ไฟล์ ${CODE}`,
    age: 40,
    sex: "female",
    address: null,
    province: "ลำปาง",
    phone: "0812345678",
    idCard: null,
    matchType: "บุคคล",
    medicalCondition: "ไม่มี",
  });
  return tournamentId;
}

/** A new folder of the test's, for the program's temporary files (TMPDIR) or its prints. */
function folder(name) {
  return mkdtempSync(join(work, `${name}-`));
}

/**
 * Runs the program with drive-print-file.js, printing to a PDF in the folder `printTo` (PRINT, by
 * default) or not at all, with `tmp` as its temporary folder (TMPDIR). Hands `body` the session:
 * { child, said(kind), the next report of that kind from the page; reports, every report not
 * taken yet; ended, which settles when the program has ended (programEnded) }. A failure first
 * runs `onFailure()` (which lets go of a share that would keep the program from ending). Answers
 * what `body` answered, the exit code or signal and standard error.
 */
async function run(printTo, tmp, body, { print = true, onFailure = async () => {} } = {}) {
  const driver = await prepareDriver("print-file", seed, "drive-print-file.js", { PRINT: print });
  try {
    const child = driver.start(["--print-to", printTo], { TMPDIR: tmp });
    const ended = programEnded(child);
    const { said, stderr, reports } = pageReports(child, "drive-print-file");
    const { outcome, code } = await whileRunning(child, () =>
      body({ child, said, reports, ended }).catch(async (failure) => {
        await onFailure();
        throw failure;
      }),
    );
    return { outcome, code, stderr: stderr() };
  } finally {
    driver.remove();
  }
}

/** Keeps a screenshot of the screen in web/test-results/desktop/, for a look at what the official sees. */
function screenshot(name) {
  mkdirSync(artefacts, { recursive: true });
  execFileSync("import", ["-window", "root", join(artefacts, name)]);
}

/** The text of the PDF `file`, which must be whole: pdfinfo reads its pages. */
function pdfText(file) {
  assert.match(execFileSync("pdfinfo", [file], { encoding: "utf8" }), /^Pages:\s+[1-9]/m);
  return execFileSync("pdftotext", [file, "-"], { encoding: "utf8" });
}

/**
 * How the print of a session ends, once the page's menu takes a choice again: { failure }, the
 * line the page shows of a failed print, or { file }, the PDF in `folder`, or {} for neither.
 */
async function printEnds(said, reports, folder) {
  await said("done");
  const failure = reports.find((r) => r.kind === "note" && r.text.startsWith(EXPORT_FAILED));
  if (failure) return { failure: failure.text };
  const file = readdirSync(folder).find((name) => name.endsWith(".pdf"));
  return file ? { file: join(folder, file) } : {};
}

/**
 * The next line the page shows of the main window `window` (it was asked to close), or null when
 * the window went without one; WAIT_MS at most.
 */
async function lineOrGone(reports, window) {
  for (const end = performance.now() + WAIT_MS; performance.now() < end; await sleep(50)) {
    const i = reports.findIndex((r) => r.kind === "note");
    if (i >= 0) return reports.splice(i, 1)[0].text;
    if (mainWindow() !== window) return null;
  }
  throw new Error(`the main window neither went nor said anything within ${WAIT_MS / 1000} s of its close`);
}

/** Tells the program to end (SIGTERM) and waits until it has. */
async function endProgram(child, ended) {
  child.kill("SIGTERM");
  await ended;
}

test("closed as the engine begins to print to a slow share, the window waits, saying so, and goes once the PDF is whole", async (t) => {
  // The share holds the print's writes until it is told to let them go; then it takes each 4 KiB
  // in 0.05 s.
  const share = await mountHungShare(t, null, ["--slow-writes", "0.05", "--held"]);
  if (!share) return;
  const tmp = folder("tmp");
  try {
    const { outcome, code, stderr } = await run(
      share.folder,
      tmp,
      async ({ child, said, reports }) => {
        await said("printing");
        const [web] = webProcesses(child.pid);
        const window = mainWindow();
        const closed = performance.now();
        process.kill(Number(web), "SIGSTOP");
        let stayed;
        try {
          closeWindow(window);
          await sleep(ENGINE_BUSY_MS);
          stayed = mainWindow() === window;
        } finally {
          process.kill(Number(web), "SIGCONT");
        }
        if (!stayed) share.release();
        assert.ok(stayed, "the window went while the engine printed");
        const line = await lineOrGone(reports, window);
        if (line === null) share.release();
        assert.equal(line, EXPORT_WAITING, "the window went, saying nothing");
        await share.said("write");
        await sleep(500);
        const waited = mainWindow() === window;
        screenshot("close-print-to-file-waits.png");
        share.release();
        await share.said("wrote");
        await timeUntilGone(CLOSE_WAIT_MS);
        return { waited, gone: performance.now() - closed };
      },
      { onFailure: () => share.unmount() },
    );
    assert.equal(code, 0, stderr);
    t.diagnostic(`the window went ${Math.round(outcome.gone)} ms after its close`);
    assert.equal(outcome.waited, true, "the window waited for the print's file");
    // The PDF is whole under its name, nothing else of it is on the share or in the temporary folder.
    const files = readdirSync(share.folder);
    assert.equal(files.length, 1, `${files}`);
    assert.match(files[0], /\.pdf$/);
    assert.ok(pdfText(join(share.folder, files[0])).includes(CODE), "the PDF lists the athlete");
    assert.deepEqual(readdirSync(tmp), []);
  } finally {
    await share.unmount();
  }
});

for (const [where, args, reason] of [
  ["a write-protected folder", ["--read-only"], "Read-only file system (os error 30)"],
  ["a full one", ["--full"], "No space left on device (os error 28)"],
]) {
  test(`a print to ${where} fails, saying so with the file it could not write, and leaves nothing there`, async (t) => {
    const share = await mountHungShare(t, null, args);
    if (!share) return;
    const tmp = folder("tmp");
    try {
      const { outcome, code, stderr } = await run(share.folder, tmp, async ({ said, reports, ended, child }) => {
        const end = await printEnds(said, reports, share.folder);
        await endProgram(child, ended);
        return end;
      });
      assert.equal(code, 0, stderr);
      assert.ok(outcome.failure, `the print said no failure, and wrote ${outcome.file ?? "no PDF"}`);
      const failed = `${EXPORT_FAILED}the page could not be printed to ${share.folder}/`;
      assert.ok(outcome.failure.startsWith(failed) && outcome.failure.endsWith(`.pdf: ${reason}`), outcome.failure);
      assert.deepEqual(readdirSync(share.folder), []);
      assert.deepEqual(readdirSync(tmp), []);
    } finally {
      await share.unmount();
    }
  });
}

for (const [what, args] of [
  ["full", ["--full"]],
  ["write-protected", ["--read-only"]],
]) {
  test(`a temporary folder that is ${what} fails no print to a folder with room`, async (t) => {
    const tmp = await mountHungShare(t, null, args);
    if (!tmp) return;
    const printTo = folder("prints");
    try {
      const { outcome, code, stderr } = await run(printTo, tmp.folder, async ({ said, reports, ended, child }) => {
        const end = await printEnds(said, reports, printTo);
        await endProgram(child, ended);
        return end;
      });
      assert.equal(code, 0, stderr);
      assert.equal(outcome.failure, undefined, outcome.failure);
      assert.ok(outcome.file, "the print wrote no PDF");
      assert.ok(pdfText(outcome.file).includes(CODE), "the PDF lists the athlete");
    } finally {
      await tmp.unmount();
    }
  });
}

// What an earlier version left in the temporary folder of a print that its end cut short: its
// folder, with the printed page in it. Removed at the next start; a link of that name is not the
// program's and stays, as does what it leads to.
function plantOldCopies(tmp) {
  mkdirSync(join(tmp, "tallyrook-print-Qw3rT9"));
  writeFileSync(join(tmp, "tallyrook-print-Qw3rT9", "รายชื่อนักกีฬา.pdf"), "%PDF-1.5\n");
  const elsewhere = folder("elsewhere");
  writeFileSync(join(elsewhere, "keep.pdf"), "%PDF-1.5\n");
  symlinkSync(elsewhere, join(tmp, "tallyrook-print-Li9nk0"));
  return elsewhere;
}

for (const [how, signal] of [
  ["told to end", "SIGTERM"],
  ["killed", "SIGKILL"],
]) {
  test(`${how} during a print held by a share that never answers, the program leaves nothing in its temporary folder, nor after its next start`, async (t) => {
    const share = await mountHungShare(t, null, ["--slow-writes", "0.05", "--held"]);
    if (!share) return;
    const tmp = folder("tmp");
    try {
      const { outcome, stderr } = await run(
        share.folder,
        tmp,
        async ({ child, ended }) => {
          await share.said("write");
          const told = performance.now();
          child.kill(signal);
          // The end waits for the write, abandons it and removes its temporary file.
          const bound = END_CHANGES_MS + END_REMOVAL_MS + MARGIN_MS;
          const inTime = await Promise.race([ended.then(() => true), sleep(bound).then(() => false)]);
          const endedAfter = performance.now() - told;
          // The program's thread in the write, and with it the process, goes once the share answers.
          share.release();
          assert.ok(inTime, `the program was still running ${bound} ms after it was ${how}`);
          return { endedAfter, left: readdirSync(tmp) };
        },
        { onFailure: () => share.unmount() },
      );
      t.diagnostic(`the program ended ${Math.round(outcome.endedAfter)} ms after it was ${how}`);
      if (signal === "SIGTERM") assert.ok(stderr.includes("tallyrook: ended before"), stderr);
      assert.deepEqual(outcome.left, [], "the program left this in its temporary folder");

      const elsewhere = plantOldCopies(tmp);
      const next = await run(share.folder, tmp, async ({ said, child, ended }) => {
        await said("ready");
        await endProgram(child, ended);
      }, { print: false });
      assert.equal(next.code, 0, next.stderr);
      assert.deepEqual(readdirSync(tmp), ["tallyrook-print-Li9nk0"]);
      assert.deepEqual(readdirSync(elsewhere), ["keep.pdf"]);
    } finally {
      await share.unmount();
    }
  });
}
