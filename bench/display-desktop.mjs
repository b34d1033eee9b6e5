// What one ranking-display window costs in the desktop program (not part of CI): the desktop test
// driver under Xvfb, a tournament of 1,000 athletes (500 men, 500 women, every card of the day
// complete, one in fifty with a Gate in One) and three sponsors, made through the test host.
//   floor: the program with its main window alone, on its first page;
//   then:  the same run with one display window of the tournament opened, its rows and sponsors
//          moving, at the size the ranking page opens it (1280 x 800), and in a second run at
//          1920 x 1080, beside the main window as on a second screen.
// CPU is the processor time the program's processes (the program, its network process and one
// web process per window) used, read from /proc/<pid>/stat over 10 s windows, the median of
// three, with the motion meanwhile: the speeds of the rows and the sponsor strip, how often the
// rows stepped and the longest gap between two steps (a machine too busy to keep up steps less
// and so costs less: a gap far above the step interval means the figure is too low). Memory is
// their proportional set size (PSS; resident size, RSS, beside it) from /proc/<pid>/smaps_rollup
// at the end of each window, the median of three. Budgets: the display window adds less than one
// core and less than 200 MB PSS to the main window alone. Each figure is printed beside its
// floor and budget, with the machine's load while it was measured (other programs slow ours
// down: the figures are our processes' own time, not wall-clock throughput).
//
// Run after scripts/build, on a screen wide enough for both windows side by side:
//   xvfb-run -a -s "-screen 0 3200x1080x24" node bench/display-desktop.mjs
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { prepareDriver } from "../web/tests/desktop/driver.mjs";

const DAY = "2026-03-01";
const ATHLETES = 1000;
const WINDOW_SECONDS = 10;
const TICKS = 100; // clock ticks a second in /proc/<pid>/stat (USER_HZ)
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function seed(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", { name: "ชิงแชมป์ครั้งที่ 12", eventDate: DAY, venue: "สนามกลาง", format: "open" });
  await invoke("create_match_date", { tournamentId, matchDate: DAY });
  await invoke("import_athletes", {
    tournamentId,
    athletes: Array.from({ length: ATHLETES }, (_, i) => ({
      name: `สมศักดิ์ มั่นคง ${String(i).padStart(4, "0")}`,
      age: 20 + (i % 50),
      sex: i % 2 ? "female" : "male",
      province: "ชลบุรี",
      matchType: "บุคคล",
    })),
  });
  const athletes = await invoke("get_athletes", { tournamentId });
  const gates = (n) =>
    ["A", "B"].flatMap((course) =>
      Array.from({ length: 12 }, (_, i) => ({
        course,
        gateNumber: i + 1,
        strokes: n % 50 === 0 && course === "A" && i === 2 ? 1 : 2 + ((n * 7 + i * 3) % 4),
      })),
    );
  for (let i = 0; i < athletes.length; i += 50) {
    await Promise.all(
      athletes.slice(i, i + 50).map((athlete, k) =>
        invoke("save_match_result", { tournamentId, athleteId: athlete.id, matchDate: DAY, event: "", teamId: null, gates: gates(i + k) }),
      ),
    );
  }
  await invoke("save_sponsors", {
    tournamentId,
    sponsors: [
      { name: "บริษัทสองหมื่น", amount: 20000 },
      { name: "ร้านห้าพัน", amount: 5000 },
      { name: "ผู้ใจบุญ", amount: 0 },
    ],
  });
  return tournamentId;
}

function processTree(root) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [String(root)];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

function read(path) {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return "";
  }
}
const cpuTicks = (pid) => {
  const stat = read(`/proc/${pid}/stat`);
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return stat ? Number(fields[11]) + Number(fields[12]) : 0;
};
const memory = (pid) => {
  const rollup = read(`/proc/${pid}/smaps_rollup`);
  const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
  return { rss: kb("Rss") / 1024, pss: kb("Pss") / 1024 };
};
const machineTicks = () => {
  const [, ...fields] = read("/proc/stat").split("\n")[0].trim().split(/\s+/).map(Number);
  return { busy: fields.reduce((a, b) => a + b, 0) - fields[3] - fields[4], all: fields.reduce((a, b) => a + b, 0) };
};

const SETTLE_MS = 5000;
// The main window's width: the display window opens just right of it, as on a second screen. A
// window laid over the main one makes the main window's web process draw more (about 15 MB more
// PSS, 45 MB RSS, under Mesa's software renderer), which is the cost of covering it, not of the
// display.
const MAIN_WINDOW_WIDTH = 1280;
// The main window opens the display window this long after its load, once the floor is measured.
const OPEN_DISPLAY_MS = SETTLE_MS + 3 * WINDOW_SECONDS * 1000 + 5000;

/**
 * The program's processes with their CPU (median of three windows) and memory (median of three
 * samples), and the display's motion meanwhile when `lines` carry its reports.
 */
async function sample(pids, lines) {
  // The display's reports of its motion, from line `from` on.
  const reports = (from = 0) =>
    lines
      .slice(from)
      .map((line) => /bench: steps (\d+) rows ([\d.]+) strip ([\d.]+) gap ([\d.]+) at ([\d.]+)/.exec(line))
      .filter(Boolean)
      .map((m) => ({ steps: Number(m[1]), rows: Number(m[2]), strip: Number(m[3]), gap: Number(m[4]), at: Number(m[5]) }));
  const windows = [];
  const samples = [];
  const motions = [];
  let machine = 0;
  for (let w = 0; w < 3; w++) {
    const from = lines.length;
    const reportBefore = reports().at(-1);
    const before = pids.map(cpuTicks);
    const machineBefore = machineTicks();
    const start = performance.now();
    await sleep(WINDOW_SECONDS * 1000);
    const seconds = (performance.now() - start) / 1000;
    const machineAfter = machineTicks();
    machine += (machineAfter.busy - machineBefore.busy) / (machineAfter.all - machineBefore.all) / 3;
    windows.push(pids.map((pid, i) => ((cpuTicks(pid) - before[i]) / TICKS / seconds) * 100));
    samples.push(pids.map(memory));
    const reportAfter = reports().at(-1);
    if (reportBefore && reportAfter && reportAfter.at > reportBefore.at) {
      const perSecond = (key) => ((reportAfter[key] - reportBefore[key]) * 1000) / (reportAfter.at - reportBefore.at);
      const gap = Math.max(...reports(from).map((report) => report.gap));
      motions.push({ steps: perSecond("steps"), rows: perSecond("rows"), strip: perSecond("strip"), gap });
    }
  }
  const processes = pids.map((pid, i) => ({
    pid,
    name: read(`/proc/${pid}/comm`).trim(),
    cpu: median(windows.map((cpu) => cpu[i])),
    pss: median(samples.map((sample) => sample[i].pss)),
    rss: median(samples.map((sample) => sample[i].rss)),
  }));
  const sum = (values) => values.reduce((a, b) => a + b, 0);
  return {
    processes,
    cpu: median(windows.map(sum)),
    pss: median(samples.map((sample) => sum(sample.map((m) => m.pss)))),
    rss: median(samples.map((sample) => sum(sample.map((m) => m.rss)))),
    machine,
    motion: motions.length > 0 ? Object.fromEntries(["steps", "rows", "strip", "gap"].map((key) => [key, median(motions.map((m) => m[key]))])) : null,
  };
}

/**
 * One run of the program: the main window alone (the floor), then with one display window of
 * `size` open, both measured in the same run.
 */
async function measure(size) {
  const driver = await prepareDriver("bench-display", seed, join(import.meta.dirname, "drive-display.js"), {
    DISPLAY: { label: "ranking-display", title: "bench display", x: MAIN_WINDOW_WIDTH, y: 0, ...size },
    DAY,
    OPEN_DISPLAY_MS,
  });
  const program = driver.start();
  const lines = [];
  createInterface({ input: program.stderr }).on("line", (line) => lines.push(line));
  const said = async (text) => {
    for (const end = Date.now() + 120000; !lines.some((line) => line.includes(text)); await sleep(100)) {
      if (Date.now() > end || program.exitCode !== null) throw new Error(`no "${text}":\n${lines.join("\n")}`);
    }
  };
  try {
    await said("bench: main ready");
    await sleep(SETTLE_MS);
    const floor = await sample(processTree(program.pid), lines);
    if (lines.some((line) => line.includes("bench: opening the display"))) throw new Error("the display opened before the floor was measured");
    await said("bench: display moving");
    await sleep(SETTLE_MS);
    return { floor, withDisplay: await sample(processTree(program.pid), lines) };
  } finally {
    const exited = new Promise((resolveExit) => program.once("exit", resolveExit));
    program.kill("SIGTERM");
    await exited;
    driver.remove();
  }
}

function print(title, result) {
  const load = read("/proc/loadavg").split(" ").slice(0, 3).join(" ");
  console.log(`${title}   (machine ${(result.machine * 100).toFixed(0)} % busy, load ${load})`);
  const motion = result.motion;
  if (motion) {
    console.log(`  rows ${motion.rows.toFixed(1)} px/s (the display's speed 40), sponsors ${motion.strip.toFixed(1)} px/s (80)`);
    console.log(`  ${motion.steps.toFixed(1)} steps a second (5 to 20 by the area in view), longest gap between steps ${motion.gap.toFixed(0)} ms`);
  }
  for (const p of result.processes) {
    console.log(`  ${p.name.padEnd(18)} cpu ${p.cpu.toFixed(1).padStart(6)} %   pss ${p.pss.toFixed(0).padStart(5)} MB   rss ${p.rss.toFixed(0).padStart(5)} MB`);
  }
  console.log(`  ${"all".padEnd(18)} cpu ${result.cpu.toFixed(1).padStart(6)} %   pss ${result.pss.toFixed(0).padStart(5)} MB   rss ${result.rss.toFixed(0).padStart(5)} MB`);
}

function verdict(label, ours, budget, unit) {
  console.log(`  ${label.padEnd(30)} ${ours.toFixed(1).padStart(7)} ${unit}   budget ${budget} ${unit} (${ours < budget ? "within" : "OVER"})`);
}

for (const size of [
  { width: 1280, height: 800 },
  { width: 1920, height: 1080 },
]) {
  const { floor, withDisplay } = await measure(size);
  print("floor: the main window alone", floor);
  print(`main window and one display window at ${size.width} x ${size.height}`, withDisplay);
  verdict("the display window's CPU", withDisplay.cpu - floor.cpu, 100, "%");
  verdict("the display window's memory", withDisplay.pss - floor.pss, 200, "MB");
  console.log(`  ${"(the same as RSS".padEnd(30)} ${(withDisplay.rss - floor.rss).toFixed(1).padStart(7)} MB)`);
}
