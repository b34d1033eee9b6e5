// Every page of the main window in the desktop program (not part of CI): the desktop test driver
// under an Xvfb that repeats no key, tournaments of 1,000, 2,500 and 5,000 athletes (half of them
// women, all in individual play, each with a complete card of the day, one in four with a Gate in
// One, and two practice games, placed in groups of four), made through the test host. For each
// size:
//   1. each page opened from the sidebar (from the help page) RUNS times:
//      - until its first athlete row is drawn and painted (the dashboard and the budget page,
//        which list no names: their figures); floor: the page's own loading commands through the
//        same bridge, side by side, their JSON parsed; bound: 6 times the floor plus 400 ms;
//      - until the program is idle: the end of the last 0.3 s in which its processes (the
//        program, its web and network processes) used more than 30 % of a core in every tenth of a
//        second, looked for until the first row's time and 3 s more after the first row; bound:
//        twice the first row's time ("busy" where it was still busy at the end); and the
//        processor time the program used until then;
//   2. the score board's keys, typed with the X keyboard (xdotool) into a cell in the middle of
//      its grid: a digit and Enter (the stroke committed) and the arrows, from the key sent until
//      the page took it, its handlers' time, and until the next frame was drawn; floor: an Enter
//      in two plain inputs beside the grid that sends the bare save (set_gate_score through the
//      same bridge) and moves the focus to the other input, typed the same way; and the bare
//      save's round trip; OVER where the board's Enter, until drawn, costs more than 4 times the
//      floor's;
//   3. the web process's memory (PSS, from /proc/<pid>/smaps_rollup) on the first page, after
//      each page's runs, after CYCLES times through every page (each until it shows its data),
//      on the help page after them, and 20 s later; bound after the cycles: 600 MB up to 2,500
//      athletes. And the pauses meanwhile: how often the page's main thread could not run a 10 ms
//      timer for more than 50 ms, and the longest.
// Each time is the median of RUNS runs; ratios are ours over the floor of the same run.
//
// Run after scripts/build:  bench/run-pages-desktop [--composite] [--keys] [athletes...]
// (--keys: the score board's keys alone)
// which runs this under an Xvfb of its own without key repeat (scripts/desktop-env.sh). With
// --composite every window is composited, as where the machine has a GPU; without a GPU WebKit
// then composites with its software renderer.
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { promisify } from "node:util";
import { cpuMs, jsonReports, mainWindow, prepareDriver, processTree, stopProgram, webProcessMemory } from "../web/tests/desktop/driver.mjs";
import { cardGates, inBatches } from "../web/tests/desktop/paper-fixture.mjs";

const DAY = "2026-03-01";
const RUNS = 3;
const CYCLES = 10;
const TYPE = "บุคคล";
const NAME_MARK = "มั่นคง";
const MEMORY_BOUND_MB = 600;
const MEMORY_BOUND_ATHLETES = 2500;
// A tenth of a second in which the program's processes used more than this share of a core is busy;
// the program works while BUSY_RUN of them come in a row.
const BUSY_SHARE = 0.3;
const BUSY_RUN = 3;
const SAMPLE_MS = 100;
const KEYS = { enter: 2 * RUNS + 4, down: RUNS + 2, right: RUNS + 2 };
// As between two keys of a person typing at a normal pace: the last frame well behind.
const BETWEEN_KEYS_MS = 250;
const composite = process.argv.includes("--composite");
// Only the score board's keys (2.): their lines alone, the program ended after them.
const keysOnly = process.argv.includes("--keys");
const sizes = process.argv
  .slice(2)
  .filter((arg) => !arg.startsWith("--"))
  .map(Number);
const SIZES = sizes.length > 0 ? sizes : [1000, 2500, 5000];

const PAGES = [
  { label: "แดชบอร์ด", route: "/", commands: ["get_athletes", "list_match_dates", "get_match_results"] },
  { label: "ลงทะเบียน", route: "/register", commands: ["get_athletes", "get_teams"] },
  { label: "จัดกลุ่ม", route: "/groups", commands: ["get_athletes", "get_teams", "get_groups"] },
  { label: "กระดานคะแนน", route: "/score-board", commands: ["get_athletes", "get_match_results", "list_match_dates", "get_teams"] },
  { label: "แฮนดิแคป", route: "/handicap", commands: ["get_athletes", "get_practice_rounds"] },
  {
    label: "ผลการแข่งขัน/อันดับ",
    route: "/ranking",
    commands: ["get_athletes", "get_match_results", "list_match_dates", "get_teams", "get_practice_rounds"],
  },
  {
    label: "รางวัล",
    route: "/awards",
    commands: ["get_athletes", "get_practice_rounds", "get_match_results", "list_match_dates", ["list_prize_configs", { primaryCategory: TYPE }], "get_prizes", "get_teams"],
  },
  { label: "งบประมาณ", route: "/budget", commands: [["list_prize_configs", { primaryCategory: TYPE }], "get_athletes", "get_sponsors", "get_teams"] },
].map((page) => ({ ...page, commands: page.commands.map((c) => (Array.isArray(c) ? c : [c, {}])) }));

// The card of the n-th athlete, and for one in four a Gate in One at a gate of course A that
// moves on from athlete to athlete.
const gates = (n) =>
  cardGates(n).map((gate) =>
    gate.course === "A" && n % 4 === 0 && gate.gateNumber === ((n / 4) % 12) + 1 ? { ...gate, strokes: 1 } : gate,
  );

function seedOf(count, scoreArgs) {
  return async (invoke) => {
    const { id: tournamentId } = await invoke("create_tournament", { name: `หน้าต่าง ${count}`, eventDate: DAY, venue: "สนามกลาง", format: "hat" });
    await invoke("create_match_date", { tournamentId, matchDate: DAY });
    await invoke("import_athletes", {
      tournamentId,
      athletes: Array.from({ length: count }, (_, i) => ({
        name: `สมศักดิ์ ${NAME_MARK} ${String(i).padStart(4, "0")}`,
        age: 20 + (i % 50),
        sex: i % 2 ? "female" : "male",
        province: "ชลบุรี",
        phone: `08${String(10000000 + i)}`,
        matchType: TYPE,
      })),
    });
    const athletes = await invoke("get_athletes", { tournamentId });
    await inBatches(athletes, (athlete, i) =>
      invoke("save_match_result", { tournamentId, athleteId: athlete.id, matchDate: DAY, event: "", teamId: null, gates: gates(i) }),
    );
    await inBatches(athletes, async (athlete, i) => {
      for (const roundNumber of [1, 2]) {
        await invoke("set_practice_score", { tournamentId, athleteId: athlete.id, roundNumber, score: 44 + ((i * 3 + roundNumber) % 12) });
      }
    });
    const groups = [];
    for (const sex of ["male", "female"]) {
      const ids = athletes.filter((a) => a.sex === sex).map((a) => a.id);
      for (let i = 0; i < ids.length; i += 4) {
        groups.push({ startCourse: "A", startGate: 1, sex, ageDivision: null, name: null, athleteIds: ids.slice(i, i + 4) });
      }
    }
    await invoke("save_groups", { tournamentId, matchType: TYPE, groups });
    await invoke("save_sponsors", { tournamentId, sponsors: [{ name: "บริษัทสองหมื่น", amount: 20000 }] });
    // The bare save's card: one athlete's last gate, which no typed key of the board reaches.
    Object.assign(scoreArgs, { tournamentId, athleteId: athletes[0].id, matchDate: DAY, event: "", teamId: null, course: "B", gateNumber: 12 });
    return tournamentId;
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const xdotool = (...args) => promisify(execFile)("xdotool", args.map(String));

/** The PSS in MB of the program's web process (one window: one web process). */
const webProcessPss = (rootPid) => webProcessMemory(rootPid)?.pss ?? NaN;

/**
 * Samples the processor time of the program `rootPid` and its processes every SAMPLE_MS, as
 * [Date.now(), ms]; the process tree is looked up again every second.
 */
function cpuSamples(rootPid) {
  const samples = [];
  let tree = [];
  let looked = 0;
  const timer = setInterval(() => {
    const now = Date.now();
    if (now - looked > 1000) [tree, looked] = [processTree(rootPid), now];
    samples.push([now, tree.reduce((sum, pid) => sum + cpuMs(pid), 0)]);
  }, SAMPLE_MS);
  return { samples, stop: () => clearInterval(timer) };
}

/**
 * When the program went idle after opening a page at `from` (Date.now()), its first row shown at
 * `shown`, looked for until `to`: the end of its last run of busy samples, not before `shown`, or
 * null when it was still busy at `to`; and the processor time it used until then. A run shorter
 * than BUSY_RUN samples is a blip (a garbage collection, a timer), not work.
 */
function idleOf(samples, from, shown, to) {
  const span = samples.filter(([at]) => at >= from && at <= to);
  let end = shown;
  let run = 0;
  for (let i = 1; i < span.length; i++) {
    run = span[i][1] - span[i - 1][1] > BUSY_SHARE * (span[i][0] - span[i - 1][0]) ? run + 1 : 0;
    if (run >= BUSY_RUN) end = Math.max(end, span[i][0]);
  }
  const busyAtEnd = run >= BUSY_RUN;
  const cpuAt = (at) => span.find(([t]) => t >= at)?.[1] ?? span.at(-1)[1];
  return { idle: busyAtEnd ? null : end - from, cpu: cpuAt(busyAtEnd ? to : end) - span[0][1] };
}

async function typeKeys(reports, reported) {
  const board = await reported("the score board", (r) => r.kind === "board");
  const window = mainWindow();
  if (!window) throw new Error("the main window is not on the screen");
  await xdotool("mousemove", "--window", window, board.x, board.y, "click", 1);
  await reported("the focused cell", (r) => r.kind === "focused");
  // One key: sent now, until the page reports it taken (and the next frame drawn).
  const press = async (key, reportedKey) => {
    const from = reports.length;
    const sent = Date.now();
    await xdotool("key", key);
    const taken = await reported(`the page's ${key}`, (r) => r.kind === "key" && r.value.key === reportedKey, from);
    await sleep(BETWEEN_KEYS_MS);
    return { took: taken.at - sent, handled: taken.handled, drawn: taken.drawn - sent };
  };
  const enter = [];
  for (let i = 0; i < KEYS.enter; i++) {
    const from = reports.length;
    await xdotool("key", 2 + (i % 5));
    await reported("the typed digit", (r) => r.kind === "typed", from);
    await sleep(BETWEEN_KEYS_MS);
    enter.push(await press("Return", "Enter"));
  }
  const arrows = [];
  for (let i = 0; i < KEYS.down; i++) arrows.push(await press("Down", "ArrowDown"));
  for (let i = 0; i < KEYS.right; i++) arrows.push(await press("Right", "ArrowRight"));
  await reported("the plain inputs", (r) => r.kind === "plain");
  const floor = [];
  for (let i = 0; i < KEYS.enter; i++) floor.push(await press("Return", "Enter"));
  const { ms: save } = await reported("the bare saves", (r) => r.kind === "saved");
  const pick = (list) => Object.fromEntries(["took", "handled", "drawn"].map((key) => [key, median(list.map((entry) => entry[key]))]));
  return { enter: pick(enter), arrows: pick(arrows), floor: pick(floor), save };
}

async function measure(count) {
  const scoreArgs = {};
  const driver = await prepareDriver("bench-pages", seedOf(count, scoreArgs), join(import.meta.dirname, "drive-pages.js"), {
    ATHLETES: count,
    RUNS,
    CYCLES,
    PAGES,
    KEYS,
    NAME_MARK,
    get SCORE_ARGS() {
      return scoreArgs;
    },
  });
  const program = driver.start(composite ? ["--composite"] : []);
  const cpu = cpuSamples(program.pid);
  const { reports, reported } = jsonReports(program, "bench-pages", 1800000);
  // The memory after each page's runs, read as the page says so.
  const memoryAfter = new Map();
  createInterface({ input: program.stderr }).on("line", (line) => {
    const page = /bench-pages: page (.*)$/.exec(line);
    if (page) memoryAfter.set(JSON.parse(page[1]).route, webProcessPss(program.pid));
  });
  try {
    await reported("first page", (r) => r.kind === "first");
    const first = webProcessPss(program.pid);
    const keys = await typeKeys(reports, reported);
    if (keysOnly) return { keys };
    const cycled = await reported("the cycles", (r) => r.kind === "cycled");
    const afterCycles = webProcessPss(program.pid);
    const all = await reported("every page", (r) => r.kind === "all");
    const help = webProcessPss(program.pid);
    const idle = await reported("idle", (r) => r.kind === "idle");
    const later = webProcessPss(program.pid);
    const opens = new Map();
    for (const { value } of reports.filter((r) => r.kind === "opened")) {
      const waited = reports.find((r) => r.kind === "waited" && r.value.route === value.route && r.value.run === value.run).value;
      const runs = opens.get(value.route) ?? [];
      runs.push({ opened: value.shown - value.at, ...idleOf(cpu.samples, value.at, value.shown, waited.at) });
      opens.set(value.route, runs);
    }
    return {
      pages: reports
        .filter((r) => r.kind === "page")
        .map(({ value }) => {
          const runs = opens.get(value.route);
          // A run still busy at its end counts as the longest.
          const idles = runs.map((run) => run.idle ?? Infinity);
          return {
            route: value.route,
            floor: value.floor,
            opened: median(runs.map((run) => run.opened)),
            idle: median(idles),
            cpu: median(runs.map((run) => run.cpu)),
            pss: memoryAfter.get(value.route),
          };
        }),
      keys,
      memory: { first, afterCycles, help, later },
      pauses: { cycles: cycled.pauses, help: all.pauses, idle: idle.pauses },
    };
  } finally {
    cpu.stop();
    await stopProgram(program);
    driver.remove();
  }
}

const ms = (value) => (Number.isFinite(value) ? `${value.toFixed(0).padStart(6)} ms` : "  busy   ");
const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const within = (ok) => (ok ? "within" : "OVER").padEnd(6);

console.log(`windows ${composite ? "composited (--composite)" : "as the program draws them here"}`);
for (const count of SIZES) {
  const result = await measure(count);
  console.log(`\n=== ${count.toLocaleString("en-US")} athletes (load ${load()})`);
  if (result.pages) console.log(
    `${"page".padEnd(13)} ${"first row".padStart(9)} ${"floor".padStart(9)} ${"ratio".padStart(6)} ${"bound".padStart(9)}         ` +
      `${"idle".padStart(9)} ${"bound".padStart(9)}         ${"CPU".padStart(9)}  PSS after`,
  );
  for (const page of result.pages ?? []) {
    const bound = 6 * page.floor + 400;
    const idleBound = 2 * page.opened;
    console.log(
      `${page.route.padEnd(13)} ${ms(page.opened)} ${ms(page.floor)} ${(page.opened / page.floor).toFixed(1).padStart(5)}x ${ms(bound)}  ${within(page.opened <= bound)} ` +
        `${ms(page.idle)} ${ms(idleBound)}  ${within(page.idle <= idleBound)} ${ms(page.cpu)}  ${page.pss.toFixed(0).padStart(5)} MB`,
    );
  }
  const { enter, arrows, floor, save } = result.keys;
  const keyLine = (k) => `taken after ${ms(k.took)}, handlers ${ms(k.handled)}, drawn after ${ms(k.drawn)}`;
  console.log(`score board Enter (X keys): ${keyLine(enter)}`);
  console.log(`plain inputs' Enter (floor): ${keyLine(floor)}`);
  console.log(`  Enter drawn ${(enter.drawn / floor.drawn).toFixed(1)}x the floor (4x: ${within(enter.drawn <= 4 * floor.drawn).trim()}); bare save ${ms(save)}`);
  console.log(`score board arrows (X keys): ${keyLine(arrows)}`);
  if (keysOnly) continue;
  const { first, afterCycles, help, later } = result.memory;
  const memoryVerdict = count <= MEMORY_BOUND_ATHLETES ? ` (${MEMORY_BOUND_MB} MB: ${within(afterCycles <= MEMORY_BOUND_MB).trim()})` : "";
  console.log(
    `web process PSS: first page ${first.toFixed(0)} MB, after ${CYCLES} cycles through every page ${afterCycles.toFixed(0)} MB${memoryVerdict}, ` +
      `on the help page ${help.toFixed(0)} MB, 20 s later ${later.toFixed(0)} MB`,
  );
  const pauseText = (p) => `${p.count} over 50 ms, longest ${p.longest.toFixed(0)} ms, ${(p.total / 1000).toFixed(1)} s in all`;
  const { cycles, help: onHelp, idle } = result.pauses;
  console.log(`pauses of the page: during the cycles ${pauseText(cycles)}; on the help page 3 s ${pauseText(onHelp)}; the 20 s after ${pauseText(idle)}`);
}
