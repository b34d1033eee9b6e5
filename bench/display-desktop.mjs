// What one ranking-display window costs in the desktop program, and how smoothly it moves (not
// part of CI): the desktop test driver under Xvfb, a tournament of 1,000 athletes (500 men, 500
// women, every card of the day complete, one in fifty with a Gate in One) and three sponsors, made
// through the test host. Each run measures, at one window size (1280 x 800, the size the ranking
// page opens, and 1920 x 1080) and on one drawing path:
//   the main window alone, on its first page;
//   the same program with one display window of the tournament opened beside it, as on a second
//   screen, its rows and sponsors moving;
//   the floor: a bare WebKitGTK window (bench/bare_webview.cpp) on the same drawing path, at the
//   same size, showing a copy of what the display showed, its rows and sponsor strip moved by a
//   plain CSS animation at the display's speeds (40 and 80 px a second).
// The paths: without compositing, as the program draws its windows on a machine without a GPU;
// and composited, forced on with the driver's --composite. Under Xvfb there is no GPU, so the
// composited path runs on WebKit's software compositing (Mesa's llvmpipe): its CPU stands for the
// work a GPU does elsewhere and has no budget here.
//
// CPU is the processor time of the program's processes (the program, its network process and one
// web process per window), or of the bare window's, read from /proc/<pid>/stat over 10 s windows,
// the median of three. Memory is their proportional set size (PSS; resident size, RSS, beside it)
// from /proc/<pid>/smaps_rollup at the end of each window, the median of three. The motion is
// read from the X server's pixels by bench/x_motion_probe.cpp during each window, down a column
// of the first panel's rows and along the sponsor strip: how often each part changed on screen
// (steps a second), the largest jump between two changes, the speed, and the longest gap between
// two changes; each the median of the three windows. Budgets without compositing: the display
// window adds less than one core and less than 200 MB PSS to the main window alone. Every figure
// stands beside its floor, with the machine's load meanwhile (other programs slow ours down: a
// busy machine draws fewer frames, and costs less for it; compare ratios of the same run).
//
// Run after scripts/build, on a screen wide enough for both windows side by side:
//   xvfb-run -a -s "-screen 0 3200x1080x24" node bench/display-desktop.mjs [WIDTHxHEIGHT] [stepped|composited]
// (without arguments: both sizes, both paths).
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { cpuMs, memoryOf, prepareDriver, processTree, readProc, stopProgram } from "../web/tests/desktop/driver.mjs";
import { seedDisplayTournament } from "./display-tournament.mjs";

const root = resolve(import.meta.dirname, "..");
const BARE_WEBVIEW = join(root, "build/bin/bare_webview");
const PROBE = join(root, "build/bin/x_motion_probe");
const DIST = join(root, "web/dist");
const DAY = "2026-03-01";
const ATHLETES = 1000;
const WINDOW_SECONDS = 10;
const ROW_SPEED = 40;
const STRIP_SPEED = 80;
// The largest jumps the probe looks for: well above any step the display takes.
const PROBE_MAX_SHIFT = { rows: 64, strip: 160 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sum = (values) => values.reduce((a, b) => a + b, 0);

const seed = (invoke) => seedDisplayTournament(invoke, DAY, ATHLETES);

const machineTicks = () => {
  const [, ...fields] = readProc("/proc/stat").split("\n")[0].trim().split(/\s+/).map(Number);
  return { busy: sum(fields) - fields[3] - fields[4], all: sum(fields) };
};

/** The X window of that exact title. */
function xWindow(title) {
  return execFileSync("xdotool", ["search", "--name", `^${title}$`], { encoding: "utf8" }).trim().split("\n")[0];
}

/** Watches the parts of X window `id` for `seconds`; answers each part's motion. */
function probe(id, parts, seconds) {
  const args = [id, String(seconds)];
  for (const [name, p] of Object.entries(parts)) args.push(name, p.x, p.y, p.width, p.height, p.axis, PROBE_MAX_SHIFT[name]);
  const child = spawn(PROBE, args.map(String), { stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  return new Promise((resolveProbe, reject) => {
    child.once("exit", (code) => {
      if (code !== 0) return reject(new Error(`x_motion_probe ended with ${code}`));
      const changes = out
        .trim()
        .split("\n")
        .filter((line) => line !== "done")
        .map((line) => line.split(" "))
        .map(([name, ms, shift]) => ({ name, ms: Number(ms), shift: Number(shift) }));
      const motion = {};
      for (const name of Object.keys(parts)) {
        const mine = changes.filter((change) => change.name === name);
        const gaps = mine.slice(1).map((change, i) => change.ms - mine[i].ms);
        motion[name] = {
          steps: mine.length / seconds,
          jump: mine.length > 0 ? Math.max(...mine.map((change) => change.shift)) : 0,
          speed: sum(mine.map((change) => change.shift)) / seconds,
          gap: gaps.length > 0 ? Math.max(...gaps) : seconds * 1000,
        };
      }
      resolveProbe(motion);
    });
  });
}

/**
 * CPU (median of three windows) and memory (median of three samples) of the processes `pids`,
 * and, when `watch` names an X window and its parts, their motion meanwhile.
 */
async function sample(pids, watch) {
  const windows = [];
  const samples = [];
  const motions = [];
  let machine = 0;
  for (let w = 0; w < 3; w++) {
    const before = pids.map(cpuMs);
    const machineBefore = machineTicks();
    const start = performance.now();
    const watching = watch ? probe(watch.id, watch.parts, WINDOW_SECONDS) : sleep(WINDOW_SECONDS * 1000);
    const motion = await watching;
    const seconds = (performance.now() - start) / 1000;
    const machineAfter = machineTicks();
    machine += (machineAfter.busy - machineBefore.busy) / (machineAfter.all - machineBefore.all) / 3;
    windows.push(pids.map((pid, i) => (cpuMs(pid) - before[i]) / 10 / seconds));
    samples.push(pids.map(memoryOf));
    if (motion) motions.push(motion);
  }
  const medianMotion = (name) =>
    Object.fromEntries(["steps", "jump", "speed", "gap"].map((key) => [key, median(motions.map((m) => m[name][key]))]));
  return {
    processes: pids.map((pid, i) => ({
      name: readProc(`/proc/${pid}/comm`).trim(),
      cpu: median(windows.map((cpu) => cpu[i])),
      pss: median(samples.map((s) => s[i].pss)),
      rss: median(samples.map((s) => s[i].rss)),
    })),
    cpu: median(windows.map(sum)),
    pss: median(samples.map((s) => sum(s.map((m) => m.pss)))),
    rss: median(samples.map((s) => sum(s.map((m) => m.rss)))),
    machine,
    motion: watch ? { rows: medianMotion("rows"), strip: medianMotion("strip") } : null,
  };
}

/** Waits until one of `lines` contains `text`; answers that line. */
async function said(lines, text, exited) {
  for (const end = Date.now() + 180000; ; await sleep(100)) {
    const line = lines.find((l) => l.includes(text));
    if (line) return line;
    if (Date.now() > end || exited()) throw new Error(`no "${text}":\n${lines.slice(-20).join("\n")}`);
  }
}

const SETTLE_MS = 5000;
// The main window's width: the display window opens just right of it, as on a second screen. A
// window laid over the main one makes the main window's web process draw more (about 15 MB more
// PSS, 45 MB RSS, under Mesa's software renderer), which is the cost of covering it, not of the
// display.
const MAIN_WINDOW_WIDTH = 1280;
// The main window opens the display window this long after its load, once it is measured alone.
const OPEN_DISPLAY_MS = SETTLE_MS + 3 * WINDOW_SECONDS * 1000 + 5000;

/** One run of the program: the main window alone, then with one display window of `size` open. */
async function measureProgram(size, composited) {
  const title = "bench display";
  const driver = await prepareDriver("bench-display", seed, join(import.meta.dirname, "drive-display.js"), {
    DISPLAY: { label: "ranking-display", title, x: MAIN_WINDOW_WIDTH, y: 0, ...size },
    DAY,
    OPEN_DISPLAY_MS,
  });
  const program = driver.start(composited ? ["--composite"] : []);
  const lines = [];
  createInterface({ input: program.stderr }).on("line", (line) => lines.push(line));
  const exited = () => program.exitCode !== null;
  try {
    await said(lines, "bench: main ready", exited);
    await sleep(SETTLE_MS);
    const alone = await sample(processTree(program.pid));
    if (lines.some((line) => line.includes("bench: opening the display"))) throw new Error("the display opened before the main window was measured");
    await said(lines, "bench: display moving", exited);
    const path = (await said(lines, "bench: composited ", exited)).endsWith("true");
    if (path !== composited) throw new Error(`the display window is ${path ? "" : "not "}composited`);
    const parts = JSON.parse(/bench: parts (.*)$/.exec(await said(lines, "bench: parts ", exited))[1]);
    const copy = JSON.parse(
      lines
        .map((line) => /bench: copy (".*")$/.exec(line))
        .filter(Boolean)
        .map((m) => JSON.parse(m[1]))
        .join(""),
    );
    await sleep(SETTLE_MS);
    const withDisplay = await sample(processTree(program.pid), { id: xWindow(title), parts });
    return { alone, withDisplay, parts, copy };
  } finally {
    await stopProgram(program);
    driver.remove();
  }
}

/** The copy of the display as a page of its own, its moving parts run by CSS animations. */
function floorPage(copy) {
  const assets = join(DIST, "assets");
  const css = readdirSync(assets).find((file) => file.endsWith(".css"));
  const style = readFileSync(join(assets, css), "utf8").replaceAll("url(/assets/", `url(file://${assets}/`);
  const animations = copy.movers
    .map(({ axis, loop }, i) => {
      const end = axis === "y" ? `translate3d(0, -${loop}px, 0)` : `translate3d(-${loop}px, 0, 0)`;
      const seconds = loop / (axis === "y" ? ROW_SPEED : STRIP_SPEED);
      return (
        `@keyframes bench-mover-${i} { from { transform: translate3d(0, 0, 0); } to { transform: ${end}; } }\n` +
        `[data-bench-mover="${i}"] { animation: bench-mover-${i} ${seconds}s linear infinite; }`
      );
    })
    .join("\n");
  const ready = `document.fonts.ready.then(() => requestAnimationFrame(() => console.error("bench: floor ready")));`;
  return `<!doctype html><html lang="th"><head><meta charset="UTF-8"><style>${style}\n${animations}</style></head><body>${copy.body}<script>${ready}</script></body></html>`;
}

/** The bare WebKitGTK window with the copy of the display moved by CSS, at `size`. */
async function measureFloor(size, composited, parts, copy) {
  const folder = mkdtempSync(join(tmpdir(), "tallyrook-bench-floor-"));
  const page = join(folder, "floor.html");
  writeFileSync(page, floorPage(copy));
  const title = "bench floor";
  const geometry = `${size.width}x${size.height}+${MAIN_WINDOW_WIDTH}+0`;
  const bare = spawn(BARE_WEBVIEW, [page, geometry, title, composited ? "always" : "never"], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: "disabled:" },
    stdio: ["ignore", "ignore", "pipe"],
  });
  const lines = [];
  createInterface({ input: bare.stderr }).on("line", (line) => lines.push(line));
  try {
    await said(lines, "bench: floor ready", () => bare.exitCode !== null);
    await sleep(SETTLE_MS);
    return await sample(processTree(bare.pid), { id: xWindow(title), parts });
  } finally {
    await stopProgram(bare);
    rmSync(folder, { recursive: true, force: true });
  }
}

function printProcesses(title, result) {
  const load = readProc("/proc/loadavg").split(" ").slice(0, 3).join(" ");
  console.log(`${title}   (machine ${(result.machine * 100).toFixed(0)} % busy, load ${load})`);
  for (const p of result.processes) {
    console.log(`  ${p.name.padEnd(18)} cpu ${p.cpu.toFixed(1).padStart(6)} %   pss ${p.pss.toFixed(0).padStart(5)} MB   rss ${p.rss.toFixed(0).padStart(5)} MB`);
  }
  console.log(`  ${"all".padEnd(18)} cpu ${result.cpu.toFixed(1).padStart(6)} %   pss ${result.pss.toFixed(0).padStart(5)} MB   rss ${result.rss.toFixed(0).padStart(5)} MB`);
}

function printMotion(ours, floor) {
  for (const [name, speed] of [
    ["rows", ROW_SPEED],
    ["strip", STRIP_SPEED],
  ]) {
    const line = (who, m) =>
      `  ${name.padEnd(6)} ${who.padEnd(6)} ${m.steps.toFixed(1).padStart(5)} steps/s   largest jump ${m.jump.toFixed(1).padStart(5)} px   ` +
      `${m.speed.toFixed(1).padStart(5)} px/s (${speed})   longest gap ${m.gap.toFixed(0).padStart(4)} ms`;
    console.log(line("ours", ours[name]));
    console.log(line("floor", floor[name]));
  }
}

function verdict(label, ours, budget, unit) {
  console.log(`  ${label.padEnd(34)} ${ours.toFixed(1).padStart(7)} ${unit}   budget ${budget} ${unit} (${ours < budget ? "within" : "OVER"})`);
}

const [sizeArgument, pathArgument] = process.argv.slice(2);
const sizes = [
  { width: 1280, height: 800 },
  { width: 1920, height: 1080 },
].filter((size) => !sizeArgument || sizeArgument === `${size.width}x${size.height}`);
const paths = ["stepped", "composited"].filter((path) => !pathArgument || path === pathArgument);
if (sizes.length === 0 || paths.length === 0) throw new Error("usage: display-desktop.mjs [1280x800|1920x1080] [stepped|composited]");

for (const size of sizes) {
  for (const path of paths) {
    const composited = path === "composited";
    const { alone, withDisplay, parts, copy } = await measureProgram(size, composited);
    const floor = await measureFloor(size, composited, parts, copy);
    const heading = composited
      ? "composited, forced on (Xvfb has no GPU: WebKit's software compositing)"
      : "without compositing (a machine without a GPU)";
    console.log(`\n=== ${size.width} x ${size.height}, ${heading}`);
    printProcesses("the main window alone", alone);
    printProcesses("the main window and one display window", withDisplay);
    printProcesses("floor: a bare WebKitGTK window, the same rows moved by a CSS animation", floor);
    console.log("motion on screen (ours: the display window; floor: the bare window)");
    printMotion(withDisplay.motion, floor.motion);
    const added = { cpu: withDisplay.cpu - alone.cpu, pss: withDisplay.pss - alone.pss, rss: withDisplay.rss - alone.rss };
    console.log(`  the display window's CPU ${added.cpu.toFixed(1)} %, ${(added.cpu / floor.cpu).toFixed(2)} x the floor's ${floor.cpu.toFixed(1)} %`);
    console.log(`  the display window's memory ${added.pss.toFixed(0)} MB PSS, ${(added.pss / floor.pss).toFixed(2)} x the floor's ${floor.pss.toFixed(0)} MB`);
    if (!composited) {
      verdict("the display window's CPU", added.cpu, 100, "%");
      verdict("the display window's memory", added.pss, 200, "MB");
      console.log(`  ${"(the same as RSS".padEnd(34)} ${added.rss.toFixed(1).padStart(7)} MB)`);
    }
  }
}
