// Closing the desktop program's main window the way a window manager does (WM_DELETE_WINDOW)
// while a stroke is typed into a score cell and not yet committed: the page saves it before the
// window goes, and the program then ends with exit code 0 as before. A page that never finishes
// does not keep the window: it goes after its bound. The desktop test driver runs the program
// with drive-close.js in its pages; the digit is typed with the X keyboard (xdotool). Needs an X
// display (scripts/desktop-close runs it under Xvfb).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import { commandRunner, startTestHost } from "../browser/harness.mjs";
import { prepareDriver } from "./driver.mjs";

const root = resolve(import.meta.dirname, "../../..");
const DAY = "2026-04-04";

let work;
let closeWindow;

before(() => {
  work = mkdtempSync(join(tmpdir(), "tallyrook-desktop-close-"));
  // Xvfb runs no window manager: this sends its close request.
  closeWindow = join(work, "close-window");
  execFileSync("cc", ["-o", closeWindow, join(root, "scripts/close-window.c"), "-lX11"]);
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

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
  const host = await startTestHost(data);
  try {
    const invoke = commandRunner(host.url);
    const [{ id: tournamentId }] = await invoke("list_tournaments");
    const cards = await invoke("get_match_results", { tournamentId });
    return cards.flatMap((card) => card.gates.map((g) => `${g.course}${g.gateNumber}=${g.strokes}`));
  } finally {
    await host.stop();
  }
}

/**
 * Runs the program, types `digit` into the first score cell without Enter, closes the main
 * window as a window manager does, and answers its exit code, standard error and stored strokes.
 */
async function typeAndClose(digit, { holdClose }) {
  const driver = await prepareDriver("close", seed, "drive-close.js", { HOLD_CLOSE: holdClose });
  try {
    const child = driver.start();
    let stderr = "";
    let window = null;
    const faults = [];
    createInterface({ input: child.stderr }).on("line", (line) => {
      stderr += line + "\n";
      const said = /drive-close: (.*)$/.exec(line)?.[1];
      if (!said) return;
      try {
        const cell = /^cell (\d+) (\d+)$/.exec(said);
        if (cell) {
          window = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Tallyrook$"], { encoding: "utf8" })
            .trim()
            .split("\n")[0];
          execFileSync("xdotool", ["mousemove", "--window", window, cell[1], cell[2], "click", "1"]);
          execFileSync("xdotool", ["type", digit]);
        } else if (said === `typed ${digit}`) {
          execFileSync(closeWindow, [window]);
        } else {
          faults.push(said);
        }
      } catch (error) {
        faults.push(String(error));
        child.kill("SIGKILL");
      }
    });
    const timer = setTimeout(() => child.kill("SIGKILL"), 60_000);
    const code = await new Promise((resolveExit) => child.once("exit", (c, signal) => resolveExit(c ?? signal)));
    clearTimeout(timer);
    assert.deepEqual(faults, [], stderr);
    return { code, stderr, strokes: await storedStrokes(driver.data) };
  } finally {
    driver.remove();
  }
}

test("a stroke typed and not committed is stored when the main window is closed", async () => {
  const { code, stderr, strokes } = await typeAndClose("7", { holdClose: false });
  assert.equal(code, 0, stderr);
  assert.deepEqual(strokes, ["A1=7"]);
});

test("a page that never finishes does not keep the main window from closing", async () => {
  const { code, stderr, strokes } = await typeAndClose("6", { holdClose: true });
  assert.equal(code, 0, stderr);
  // The page's own save went out and was answered before the window went.
  assert.deepEqual(strokes, ["A1=6"]);
});
