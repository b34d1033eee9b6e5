// Shared set-up of the desktop tests: a copy of the desktop test driver
// (build/bin/tallyrook-desktop-driver) in a temporary folder, with its data folder beside it
// filled through the test host first, a home folder of its own, and the test's script for its
// pages.
import { execFileSync, spawn } from "node:child_process";
import {
  appendFileSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { commandRunner, startTestHost, WAIT_MS, within } from "../browser/harness.mjs";

const root = resolve(import.meta.dirname, "../../..");
const driverPath = process.env.TALLYROOK_DESKTOP_DRIVER ?? join(root, "build/bin/tallyrook-desktop-driver");

/**
 * Prepares a run: `seed` fills the data folder through a command runner and answers a tournament
 * id, which the page script `drive` (a file beside this one, or a path) gets as TOURNAMENT_ID,
 * with the helpers of page-helpers.js, the constants of `defines` (name to value) and the code of
 * `prelude` before it. Answers `data`, the data folder, `start(args, env)`, which starts the
 * program with the script and further arguments (its real input is then sent through
 * `realInput(program)`), and `remove()`, which removes the folder and fails when the program said
 * it printed a page that it could not lay out for paper.
 */
export async function prepareDriver(name, seed, drive, defines = {}, prelude = "") {
  const work = mkdtempSync(join(tmpdir(), `tallyrook-desktop-${name}-`));
  const app = join(work, "app");
  const home = join(work, "home");
  mkdirSync(app);
  mkdirSync(home);
  // A copy keeps its data folder beside it, where the test host fills it first.
  const program = join(app, "tallyrook-desktop-driver");
  copyFileSync(driverPath, program);
  const host = await startTestHost(join(app, "data"));
  let tournamentId;
  try {
    tournamentId = await seed(commandRunner(host.url));
  } finally {
    await host.stop();
  }
  const script = join(work, basename(drive));
  const source = (file) => readFileSync(resolve(import.meta.dirname, file), "utf8");
  const constants = Object.entries({ TOURNAMENT_ID: tournamentId, ...defines })
    .map(([constant, value]) => `const ${constant} = ${JSON.stringify(value)};\n`)
    .join("");
  writeFileSync(script, constants + prelude + "\n" + source("page-helpers.js") + source(drive));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_CONFIG_HOME: join(home, ".config"),
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
  // A page that the program could not lay out for paper prints as it is, and the program says so
  // on its standard error: every test of the program fails on it, when it removes its folder.
  const paperFaults = [];
  return {
    data: join(app, "data"),
    start: (args = [], extraEnv = {}) => {
      const child = spawn(program, [...args, "--script", script], {
        env: { ...env, ...extraEnv },
        stdio: ["ignore", "ignore", "pipe"],
      });
      const input = inputOf(child);
      inputs.set(child, input);
      createInterface({ input: child.stderr }).on("line", (line) => {
        if (line.startsWith(PAPER_FAULT)) paperFaults.push(line);
        else if (line.includes(INPUT_SAID)) input.took(line.slice(line.indexOf(INPUT_SAID) + INPUT_SAID.length));
      });
      return child;
    },
    remove: () => {
      endProcessesOf(home);
      rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      if (paperFaults.length > 0) throw new Error(`the program printed a page it could not lay out for paper:\n${paperFaults.join("\n")}`);
    },
  };
}

/** How the program's standard error starts a line about a page it could not lay out for paper. */
export const PAPER_FAULT = "tallyrook: the page could not be laid out for paper";

// How long a test waits for the program to do what it waits for (its page to report, a window to
// show or go), where the program promises no bound, and the wait bounded by it: the browser
// tests' own (the first page of a program alone can take most of a minute on a loaded machine).
export { WAIT_MS, within };

// What comes before the JSON of a page's line about the real input it took (page-helpers.js),
// after the engine's own words about the console.
const INPUT_SAID = "tallyrook-input: ";
// The real input of every program started here, by its process.
const inputs = new WeakMap();
// How long a move of the pointer may go unseen before it is made again.
const MOVE_AGAIN_MS = 3000;

/**
 * The real input (the X server's pointer and keyboard, through xdotool) of the program `program`,
 * started by a driver's `start()`. Each call sends one key or click and settles once the page
 * has taken it, never sooner: the web engine takes a window's clicks and keys in queues of their
 * own, so that a key sent right after a click can overtake it, and a page on a busy machine can
 * take an input seconds after it was sent. What the page took is what page-helpers.js saw
 * arrive; a wait has the bound WAIT_MS, on the monotonic clock, and fails saying what the page
 * took meanwhile.
 * - `pointAt(window, x, y, label)`: the pointer to (x, y) of the X window `window`, the window's
 *   page at (x, y) of its viewport; settles once that page (its window's label, "main" for the
 *   main window) has seen the pointer there. A move not seen for a while is made again, which
 *   is harmless, where a click made again could land in a later step.
 * - `click(window, x, y, { label, count, delay })`: the pointer there, then the left button
 *   pressed `count` times (`delay` ms apart: 2 for a double click); settles once the page has
 *   taken every release, with { sent: when the press went out (performance.now()), events }.
 * - `key(...keys)`: each key (an X key name, or a chord such as "ctrl+a") pressed and released,
 *   the next once the page has taken the release of the one before; settles once it has taken
 *   the last.
 * - `type(text)`: each character typed, the next once the page has taken the one before.
 * - `keyDown(key)`, `keyUp(key)`: a key pressed, or released, once the page has taken it.
 * - `seen`: every input event the program's pages took, in order ({ label, type, x, y, button,
 *   count, key, repeat }).
 * Input that no page of the program takes (a dialog of GTK's own) goes through `xdotool`.
 */
export function realInput(program) {
  const input = inputs.get(program);
  if (!input) throw new Error("realInput: the program was not started by a driver's start()");
  return input;
}

function inputOf(child) {
  const seen = [];
  const waiters = new Set();
  const wake = () => {
    for (const waiter of waiters) waiter();
  };
  child.once("exit", wake);
  const ended = () => child.exitCode !== null || child.signalCode !== null;
  const described = (events) =>
    events.length === 0 ? "nothing" : events.map(({ label, type, ...more }) => `${label} ${type} ${JSON.stringify(more)}`).join(", ");

  // The events taken from index `from` on, once `done` accepts them; after `ms` (on the monotonic
  // clock) null when `quietly`, else a failure that names `what`. The program's end fails at once.
  const taken = (what, from, done, { ms = WAIT_MS, quietly = false } = {}) =>
    new Promise((resolveTaken, reject) => {
      const look = () => {
        const since = seen.slice(from);
        if (done(since)) finish(() => resolveTaken(since));
        else if (ended()) finish(() => reject(new Error(`${what}: the program ended before its page took it; it took ${described(since)}`)));
      };
      const timer = setTimeout(
        () =>
          finish(() =>
            quietly ? resolveTaken(null) : reject(new Error(`${what}: not taken by the page within ${ms / 1000} s; it took ${described(seen.slice(from))}`)),
          ),
        ms,
      );
      const finish = (settle) => {
        clearTimeout(timer);
        waiters.delete(look);
        settle();
      };
      waiters.add(look);
      look();
    });
  const count = (events, match) => events.filter(match).length;

  async function pointAt(window, atX, atY, label = "main") {
    const [x, y] = [Number(atX), Number(atY)];
    const from = seen.length;
    const there = (events) => events.some((e) => e.label === label && e.type === "mousemove" && e.x === x && e.y === y);
    // A pixel aside first: a pointer already at (x, y) would not move, and the page see nothing.
    const aside = x > 0 ? x - 1 : x + 1;
    for (const start = performance.now(); ; ) {
      xdotool("mousemove", "--window", window, aside, y);
      xdotool("mousemove", "--window", window, x, y);
      if (await taken(`the pointer at ${x}, ${y}`, from, there, { ms: MOVE_AGAIN_MS, quietly: true })) return;
      if (performance.now() - start > WAIT_MS)
        throw new Error(`the pointer at ${x}, ${y}: not seen by the page "${label}" within ${WAIT_MS / 1000} s; it took ${described(seen.slice(from))}`);
    }
  }

  async function click(window, x, y, { label = "main", count: presses = 1, delay = 80 } = {}) {
    await pointAt(window, x, y, label);
    const from = seen.length;
    const sent = performance.now();
    xdotool("click", "--repeat", presses, "--delay", delay, 1);
    const released = (e) => e.label === label && e.type === "mouseup" && e.button === 0;
    const events = await taken(`${presses} click(s) at ${x}, ${y}`, from, (events) => count(events, released) >= presses);
    return { sent, events };
  }

  async function key(...keys) {
    for (const name of keys) {
      const from = seen.length;
      xdotool("key", name);
      // A chord's every key is released.
      const parts = name.split("+").length;
      await taken(`the key ${name}`, from, (events) => count(events, (e) => e.type === "keyup") >= parts);
    }
  }

  async function type(text) {
    for (const character of text) {
      const from = seen.length;
      xdotool("type", character);
      await taken(`the character ${JSON.stringify(character)}`, from, (events) => events.some((e) => e.type === "keyup"));
    }
  }

  const sent = (action, type) => async (name) => {
    const from = seen.length;
    xdotool(action, name);
    await taken(`${action} ${name}`, from, (events) => events.some((e) => e.type === type));
  };

  return {
    seen,
    took: (line) => {
      seen.push(JSON.parse(line));
      wake();
    },
    pointAt,
    click,
    key,
    type,
    keyDown: sent("keydown", "keydown"),
    keyUp: sent("keyup", "keyup"),
  };
}

/**
 * Runs xdotool with `args` and answers what it wrote. A failure says which X display it was
 * sent to and how that display stands.
 */
export function xdotool(...args) {
  try {
    return execFileSync("xdotool", args.map(String), { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch (error) {
    throw new Error(`xdotool ${args.join(" ")}: ${error.stderr?.trim() || error.message} ${displayStanding()}`);
  }
}

/** Which X display this process's X calls go to, and whether its server's socket and cookie are there. */
function displayStanding() {
  const display = process.env.DISPLAY;
  if (!display) return "(no DISPLAY is set)";
  const number = /^:(\d+)/.exec(display)?.[1];
  const socket = number === undefined ? null : `/tmp/.X11-unix/X${number}`;
  const cookie = process.env.XAUTHORITY;
  return (
    `(DISPLAY=${display}` +
    (socket ? `, its server's socket ${socket} ${existsSync(socket) ? "is there" : "is missing: the server has ended"}` : "") +
    `, XAUTHORITY=${cookie ? `${cookie}${existsSync(cookie) ? "" : ", which is missing"}` : "unset"})`
  );
}

/** The text of a file (one of /proc), or "" once it is gone. */
export function readProc(file) {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return "";
  }
}

/** The ids of `rootPid` and of all the processes below it (the web engine's helpers), from /proc. */
export function processTree(rootPid) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    const stat = readProc(`/proc/${pid}/stat`);
    if (stat !== "") parents.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  }
  const tree = [String(rootPid)];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

/** The web processes of the program `rootPid` (one per window), in the order they started. */
export function webProcesses(rootPid) {
  return processTree(rootPid).filter((pid) => readProc(`/proc/${pid}/comm`).startsWith("WebKitWebProces"));
}

// Clock ticks a second in /proc/<pid>/stat (USER_HZ).
const TICKS = 100;

/** The processor time, user and system, that process `pid` has used, in ms; 0 once it is gone. */
export function cpuMs(pid) {
  const stat = readProc(`/proc/${pid}/stat`);
  if (!stat) return 0;
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS;
}

/** The resident (RSS) and proportional (PSS) set size of process `pid`, in MB; 0 once it is gone. */
export function memoryOf(pid) {
  const rollup = readProc(`/proc/${pid}/smaps_rollup`);
  const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
  return { rss: kb("Rss") / 1024, pss: kb("Pss") / 1024 };
}

/**
 * The memory of the web process of a program with one window (the web engine's process that
 * runs its page), in MB: `rss` now, `peak` its highest resident size so far (VmHWM) and `pss`
 * its proportional share now; null while it has none.
 */
export function webProcessMemory(rootPid) {
  const [pid] = webProcesses(rootPid);
  if (!pid) return null;
  const status = readProc(`/proc/${pid}/status`);
  // Gone, or ended and not yet reaped (a zombie has no memory lines): no figure, rather than NaN.
  if (!/^VmHWM:/m.test(status)) return null;
  const mb = (pattern) => Number(pattern.exec(status)?.[1] ?? NaN) / 1024;
  return { rss: mb(/^VmRSS:\s+(\d+)/m), peak: mb(/^VmHWM:\s+(\d+)/m), pss: memoryOf(pid).pss };
}

/**
 * Builds scripts/close-window.c in `folder` and answers a function that sends a window the close
 * request a window manager sends (Xvfb runs none).
 */
export function closeWindowTool(folder) {
  const tool = join(folder, "close-window");
  execFileSync("cc", ["-o", tool, join(root, "scripts/close-window.c"), "-lX11"]);
  return (window) => execFileSync(tool, [window]);
}

/**
 * Runs `body` while the program `child` runs, then waits until it has ended. A failure of `body`
 * ends the program at once (SIGKILL), and is thrown once it has ended. A run longer than `limitMs`
 * (a bound for a body or a program that hangs: no shorter than the bounds of the body's own
 * steps together, and the program's end) ends the program too, and fails saying so at once: what
 * the body would see next (a stroke not stored, a window gone) would only be what the kill did. Answers { outcome: what `body`
 * answered, code: the exit code or signal }.
 */
export async function whileRunning(child, body, limitMs = 240_000) {
  const exited = new Promise((resolveExit) => child.once("exit", (code, signal) => resolveExit(code ?? signal)));
  let timer;
  const overrun = new Promise((_, reject) => {
    timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the run took longer than its bound of ${limitMs / 1000} s, and the program was ended (SIGKILL)`));
    }, limitMs);
  });
  const running = Promise.resolve().then(body);
  // Whichever of the two settles last goes unheard.
  running.catch(() => {});
  overrun.catch(() => {});
  let outcome;
  let failure = null;
  try {
    outcome = await Promise.race([running, overrun]);
  } catch (error) {
    failure = error;
    child.kill("SIGKILL");
  }
  // The program's own end comes within the same bound.
  if (!failure) await Promise.race([exited, overrun]).catch((error) => (failure = error));
  const code = await exited;
  clearTimeout(timer);
  if (failure) throw failure;
  return { outcome, code };
}

/**
 * Settles once the program `child` has ended as far as the program goes: its main thread has
 * exited (with it the program's work), or it has been reaped. The system then takes back the
 * process's memory, the web engine's large address space among it, which is no part of the
 * program's end: on a machine with four busy tasks a core that took up to 8 s, the process's last
 * thread running in the kernel's unmapping of its memory all along.
 */
export function programEnded(child) {
  return new Promise((resolveEnded) => {
    const ended = () => {
      clearInterval(look);
      child.off("exit", ended);
      resolveEnded();
    };
    child.once("exit", ended);
    const look = setInterval(() => {
      let stat;
      try {
        stat = readFileSync(`/proc/${child.pid}/stat`, "utf8");
      } catch {
        return; // Reaped: the exit event follows.
      }
      // The state follows the program's name, which is in parentheses.
      if (/^[ZX]$/.test(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[0])) ended();
    }, 20);
  });
}

/** The score cards of the one tournament in the data folder `data`, read through the test host. */
export async function storedCards(data) {
  const host = await startTestHost(data);
  try {
    const invoke = commandRunner(host.url);
    const [{ id: tournamentId }] = await invoke("list_tournaments");
    return await invoke("get_match_results", { tournamentId });
  } finally {
    await host.stop();
  }
}

/**
 * Reads a running program's standard error, where its page reports in lines
 * "<prefix>: <kind> <text>". `said(kind)` answers the text of the next report of that kind not
 * answered yet, waiting 2 minutes at the most, and fails on a report of kind "fault"; `stderr()`
 * answers every line so far.
 */
export function pageReports(child, prefix) {
  let stderr = "";
  const reports = [];
  let wake = () => {};
  const pattern = new RegExp(`${prefix}: (\\w+) ?(.*)$`);
  createInterface({ input: child.stderr }).on("line", (line) => {
    // The lines about the real input the page took are realInput's.
    if (line.includes(INPUT_SAID)) return;
    stderr += line + "\n";
    const said = pattern.exec(line);
    if (!said) return;
    reports.push({ kind: said[1], text: said[2] });
    wake();
  });
  const said = async (kind) => {
    const end = performance.now() + WAIT_MS;
    for (;;) {
      const fault = reports.find((r) => r.kind === "fault");
      if (fault) throw new Error(`${prefix}: fault ${fault.text}\n${stderr}`);
      const i = reports.findIndex((r) => r.kind === kind);
      if (i >= 0) return reports.splice(i, 1)[0].text;
      if (performance.now() > end) throw new Error(`no "${kind}" from the page within ${WAIT_MS / 1000} s\n${stderr}`);
      await new Promise((r) => {
        wake = r;
        setTimeout(r, 100);
      });
    }
  };
  return { said, stderr: () => stderr, reports };
}

/**
 * Reads the reports a running program's page writes to its standard error as lines
 * "<prefix>: <kind> <JSON value>", into `reports` ({ kind, value }). `reported(what, match, from)`
 * answers the value of the first report from index `from` on that `match` accepts, waiting
 * `waitMs` at the most (`what` names it in the failure), and fails on a report of kind "fault".
 */
export function jsonReports(child, prefix, waitMs) {
  const reports = [];
  let waiters = [];
  const pattern = new RegExp(`${prefix}: (\\w+) (.*)$`);
  createInterface({ input: child.stderr }).on("line", (line) => {
    const said = pattern.exec(line);
    if (!said) return;
    reports.push({ kind: said[1], value: JSON.parse(said[2]) });
    for (const w of waiters) w();
  });
  const reported = (what, match, from = 0) =>
    new Promise((resolveReport, reject) => {
      const look = () => {
        const fault = reports.find((r) => r.kind === "fault");
        if (fault) return finish(() => reject(new Error(`${prefix}: ${fault.value}`)));
        const found = reports.slice(from).find(match);
        if (found) finish(() => resolveReport(found.value));
      };
      const timer = setTimeout(() => finish(() => reject(new Error(`no ${what} within ${waitMs / 1000} s`))), waitMs);
      const finish = (settle) => {
        clearTimeout(timer);
        waiters = waiters.filter((w) => w !== look);
        settle();
      };
      waiters.push(look);
      look();
    });
  return { reports, reported };
}

/**
 * Ends `program` with SIGTERM when it still runs, and waits until it has. A program that has not
 * ended WAIT_MS after SIGTERM is killed, and that fails.
 */
export async function stopProgram(program) {
  if (program && program.exitCode === null && program.signalCode === null) {
    const exited = new Promise((r) => program.once("exit", r));
    program.kill("SIGTERM");
    try {
      await within(exited, "the program's end after SIGTERM");
    } catch (error) {
      program.kill("SIGKILL");
      await exited;
      throw error;
    }
  }
}

/**
 * The X window id of the first window shown whose title matches `title` (a pattern of xdotool),
 * or null when no such window is shown. xdotool ends at the first X error, and it gets one
 * whenever a window it looks at goes away meanwhile (GTK and the web engine make and drop windows
 * of their own, the more so while one closes): that says nothing of the window looked for, and
 * the look is made again.
 */
export function shownWindow(title) {
  for (let tries = 1; ; tries++) {
    try {
      const found = execFileSync("xdotool", ["search", "--onlyvisible", "--name", title], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "pipe"],
      });
      return found.trim().split("\n")[0] || null;
    } catch (error) {
      // None shown: xdotool says nothing and ends with 1.
      if (error.status === 1 && error.stderr === "") return null;
      if (!/X Error/.test(error.stderr) || tries === 100)
        throw new Error(`xdotool search ${title}: ${error.stderr?.trim() || error.message} ${displayStanding()}`);
    }
  }
}

/** The program's main window's X window id, or null when it is not (or no longer) on the screen. */
export function mainWindow() {
  return shownWindow("^Tallyrook$");
}

/** The id of the window shown whose title matches `title`, once it is shown, 2 minutes at the most. */
export async function windowShown(title) {
  for (const end = performance.now() + WAIT_MS; ; await new Promise((r) => setTimeout(r, 100))) {
    const window = shownWindow(title);
    if (window !== null) return window;
    if (performance.now() > end) throw new Error(`no window "${title}" within ${WAIT_MS / 1000} s`);
  }
}

/**
 * Milliseconds from `start` (a performance.now() value) until the main window is gone, looked for
 * every 50 ms, `limitMs` (by default 2 minutes) at the most, on the monotonic clock.
 */
export async function timeUntilGone(limitMs = WAIT_MS, start = performance.now()) {
  while (mainWindow() !== null) {
    if (performance.now() - start > limitMs) throw new Error(`the main window was still there ${limitMs / 1000} s after its close`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return Math.round(performance.now() - start);
}

/**
 * Skips the running test `t` for the reason `why`: its report says so in one line, and the line
 * "<test>: <why>" goes into the file TALLYROOK_SKIPPED names, which scripts/test lists at its end.
 */
export function skipTest(t, why) {
  t.skip(why);
  if (process.env.TALLYROOK_SKIPPED) appendFileSync(process.env.TALLYROOK_SKIPPED, `${t.name}: ${why}\n`);
}

/**
 * Mounts a FUSE file system of scripts/hung-share.py with the further arguments `args` of that
 * program, in a new folder inside TALLYROOK_HUNG_SHARES (where scripts/desktop-close ends and
 * unmounts what a test leaves) or the temporary folder: by default a share whose reads never
 * answer, holding the file `name`; with "--slow-writes SECONDS" (and `name` null) an empty
 * folder whose every write takes that long, and with "--held" after it, whose writes first wait
 * until `release()`. Where no FUSE file system can be mounted here
 * (/dev/fuse is missing or cannot be opened), the test `t` is skipped, saying why, and the answer
 * is null. Otherwise it answers { folder; file, the path of `name`; reading(), which answers once
 * a read of it waits; said(kind), which answers the path of the next file the share reports a
 * "write" (its first write began) or "wrote" (closed after writing) of; release(), which lets
 * held writes go on; unmount(), which ends the file system (a read or write still waiting then
 * fails) and unmounts it }. Fails when the mount
 * fails for any other reason.
 */
export async function mountHungShare(t, name, args = []) {
  const folder = mkdtempSync(join(process.env.TALLYROOK_HUNG_SHARES ?? tmpdir(), "tallyrook-share-"));
  const daemon = spawn("/usr/bin/python3", [join(root, "scripts/hung-share.py"), ...args, folder, ...(name === null ? [] : [name])], {
    stdio: ["pipe", "pipe", "pipe"],
  });
  // For scripts/desktop-close, which ends it and unmounts the folder if the test cannot.
  const pidFile = `${folder}.pid`;
  writeFileSync(pidFile, String(daemon.pid));
  let errors = "";
  daemon.stderr.on("data", (chunk) => (errors += chunk));
  const lines = createInterface({ input: daemon.stdout });
  const exited = new Promise((resolveExit) => daemon.once("exit", resolveExit));
  const unmount = async () => {
    if (daemon.exitCode === null && daemon.signalCode === null) {
      daemon.kill("SIGKILL");
      await exited;
    }
    for (const [tool, toolArgs] of [["umount", ["-l", folder]], ["fusermount", ["-uz", folder]]]) {
      try {
        execFileSync(tool, toolArgs, { stdio: "ignore" });
        break;
      } catch {
        // Not mounted any more, or not this tool here.
      }
    }
    rmSync(pidFile, { force: true });
    try {
      rmdirSync(folder);
    } catch {
      // Still mounted after all: scripts/desktop-close unmounts it.
    }
  };
  let first;
  try {
    first = await within(
      new Promise((resolveLine) => {
        lines.once("line", resolveLine);
        void exited.then(() => resolveLine(""));
      }),
      "the first line of scripts/hung-share.py",
    );
  } catch (error) {
    await unmount();
    throw error;
  }
  if (first.startsWith("unavailable ")) {
    await unmount();
    skipTest(t, `no FUSE file system can be mounted here: ${first.slice("unavailable ".length)}`);
    return null;
  }
  if (first !== "mounted") {
    await unmount();
    throw new Error(`the FUSE file system of scripts/hung-share.py could not be mounted: ${first}${errors}`);
  }
  const reads = new Promise((resolveRead) => lines.on("line", (line) => line.startsWith("read ") && resolveRead()));
  const reported = [];
  let wake = () => {};
  lines.on("line", (line) => {
    reported.push(line);
    wake();
  });
  const said = async (kind) => {
    for (const end = performance.now() + WAIT_MS; ; ) {
      const i = reported.findIndex((line) => line.startsWith(`${kind} `));
      if (i >= 0) return join(folder, reported.splice(i, 1)[0].split(" ")[1]);
      if (performance.now() > end) throw new Error(`no "${kind}" from the share within ${WAIT_MS / 1000} s`);
      await new Promise((resolveLine) => {
        wake = resolveLine;
        setTimeout(resolveLine, 100);
      });
    }
  };
  // A share that has ended meanwhile has nothing held to let go.
  daemon.stdin.on("error", () => {});
  const release = () => daemon.stdin.write("release\n");
  return { folder, file: join(folder, name ?? ""), reading: () => reads, said, release, unmount };
}


/**
 * Ends every process still running with `home` as its home folder (the web engine's helper
 * processes can outlive the program for a while and keep writing their caches there) and waits
 * until none runs any more, for 10 s at most.
 */
function endProcessesOf(home) {
  const running = () =>
    readdirSync("/proc")
      .filter((name) => /^\d+$/.test(name))
      .filter((pid) => readProc(`/proc/${pid}/environ`).split("\0").includes(`HOME=${home}`))
      .filter((pid) => !/^\d+ \(.*\) Z/.test(readProc(`/proc/${pid}/stat`)));
  const pause = new Int32Array(new SharedArrayBuffer(4));
  for (let tries = 0; tries < 100; tries++) {
    const pids = running();
    if (pids.length === 0) return;
    for (const pid of pids) {
      try {
        process.kill(Number(pid), "SIGKILL");
      } catch {
        // Ended meanwhile.
      }
    }
    Atomics.wait(pause, 0, 0, 100);
  }
}
