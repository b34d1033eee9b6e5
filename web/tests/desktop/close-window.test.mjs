// Closing the desktop program's main window the way a window manager does (WM_DELETE_WINDOW)
// while a stroke is typed into a score cell and not yet committed: the page saves it before the
// window goes, and the program then ends with exit code 0 as before. A page that never finishes
// does not keep the window: it goes after its bound. The desktop test driver runs the program
// with drive-close.js in its pages; the digit is typed with the X keyboard (xdotool). Needs an X
// display (scripts/desktop-close runs it under Xvfb).
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import { commandRunner, startTestHost } from "../browser/harness.mjs";

const root = resolve(import.meta.dirname, "../../..");
const driverPath = process.env.TALLYROOK_DESKTOP_DRIVER ?? join(root, "build/bin/tallyrook-desktop-driver");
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

/** A program folder whose data holds one tournament with a match day and one athlete. */
async function programFolder(name) {
  const app = join(work, name);
  mkdirSync(app);
  copyFileSync(driverPath, join(app, "tallyrook-desktop-driver"));
  const host = await startTestHost(join(app, "data"));
  try {
    const invoke = commandRunner(host.url);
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
    return { app, tournamentId };
  } finally {
    await host.stop();
  }
}

/** The strokes stored in the folder's tournament, as "A1=7". */
async function storedStrokes({ app, tournamentId }) {
  const host = await startTestHost(join(app, "data"));
  try {
    const cards = await commandRunner(host.url)("get_match_results", { tournamentId });
    return cards.flatMap((card) => card.gates.map((g) => `${g.course}${g.gateNumber}=${g.strokes}`));
  } finally {
    await host.stop();
  }
}

/**
 * Runs the program on the folder, types `digit` into the first score cell without Enter, closes
 * the main window as a window manager does, and answers its exit code and standard error.
 */
async function typeAndClose(folder, digit, { holdClose }) {
  const script = join(folder.app, "drive-close.js");
  writeFileSync(script, `const HOLD_CLOSE = ${holdClose};\n` + readFileSync(join(import.meta.dirname, "drive-close.js")));
  const home = join(folder.app, "home");
  mkdirSync(home);
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_CONFIG_HOME: join(home, ".config"),
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
  const child = spawn(join(folder.app, "tallyrook-desktop-driver"), ["--script", script], {
    env,
    stdio: ["ignore", "ignore", "pipe"],
  });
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
  return { code, stderr };
}

test("a stroke typed and not committed is stored when the main window is closed", async () => {
  const folder = await programFolder("saves");
  const { code, stderr } = await typeAndClose(folder, "7", { holdClose: false });
  assert.equal(code, 0, stderr);
  assert.deepEqual(await storedStrokes(folder), ["A1=7"]);
});

test("a page that never finishes does not keep the main window from closing", async () => {
  const folder = await programFolder("holds");
  const { code, stderr } = await typeAndClose(folder, "6", { holdClose: true });
  assert.equal(code, 0, stderr);
  // The page's own save went out and was answered before the window went.
  assert.deepEqual(await storedStrokes(folder), ["A1=6"]);
});
