// Every page of the main window in the desktop program (not part of CI): the desktop test driver
// under Xvfb, tournaments of 200, 1,000 and 2,500 athletes (half of them women, all in
// individual play, each with a complete card of the day and two practice games, placed in groups
// of four), made through the test host. For each size:
//   1. each page opened from the sidebar (from the help page), until its first athlete row is
//      drawn and painted (the dashboard and the budget page, which list no names: their figures);
//      floor: the page's own loading commands through the same bridge, side by side, their JSON
//      parsed; bound: 6 times the floor plus 400 ms, OVER where a page misses it;
//   2. the score board's Enter (a stroke typed and committed) and arrows, dispatched to a cell in
//      the middle of the grid: the page's own handlers, and until the next frame is drawn; floor:
//      what any page must do for an Enter, in plain inputs beside the grid: the bare save sent
//      (set_gate_score through the same bridge), the focus moved on, the next frame drawn; and
//      the bare save's round trip; OVER where Enter, until drawn, costs more than 4 times the
//      floor;
//   3. the web process's memory (PSS, from /proc/<pid>/smaps_rollup) on the first page, after
//      each page was opened RUNS times, after every page was shown (on the help page), and 20 s
//      later.
// Each time is the median of RUNS runs; ratios are ours over the floor of the same run.
//
// Run after scripts/build:  xvfb-run -a -s "-screen 0 1600x1000x24" node bench/pages-desktop.mjs [athletes...]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { jsonReports, prepareDriver, stopProgram, webProcessMemory } from "../web/tests/desktop/driver.mjs";
import { cardGates, inBatches } from "../web/tests/desktop/paper-fixture.mjs";

const DAY = "2026-03-01";
const RUNS = 3;
const TYPE = "บุคคล";
const NAME_MARK = "มั่นคง";
const sizes = process.argv.slice(2).map(Number);
const SIZES = sizes.length > 0 ? sizes : [200, 1000, 2500];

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
      invoke("save_match_result", { tournamentId, athleteId: athlete.id, matchDate: DAY, event: "", teamId: null, gates: cardGates(i) }),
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
    Object.assign(scoreArgs, { tournamentId, athleteId: athletes[0].id, matchDate: DAY, event: "", teamId: null, course: "B", gateNumber: 12 });
    return tournamentId;
  };
}

/** The PSS in MB of the program's web process (one window: one web process). */
const webProcessPss = (rootPid) => webProcessMemory(rootPid)?.pss ?? NaN;

async function measure(count) {
  const scoreArgs = {};
  const driver = await prepareDriver("bench-pages", seedOf(count, scoreArgs), join(import.meta.dirname, "drive-pages.js"), {
    ATHLETES: count,
    RUNS,
    PAGES,
    NAME_MARK,
    get SCORE_ARGS() {
      return scoreArgs;
    },
  });
  const program = driver.start();
  const { reports, reported } = jsonReports(program, "bench-pages", 900000);
  // The memory after each page was opened (read when the page says so).
  const memoryAfter = new Map();
  createInterface({ input: program.stderr }).on("line", (line) => {
    const page = /bench-pages: page (.*)$/.exec(line);
    if (page) memoryAfter.set(JSON.parse(page[1]).route, webProcessPss(program.pid));
  });
  try {
    await reported("first page", (r) => r.kind === "first");
    const first = webProcessPss(program.pid);
    await reported("every page", (r) => r.kind === "all");
    const all = webProcessPss(program.pid);
    await reported("idle", (r) => r.kind === "idle");
    const idle = webProcessPss(program.pid);
    return {
      pages: reports.filter((r) => r.kind === "page").map((r) => ({ ...r.value, pss: memoryAfter.get(r.value.route) })),
      keys: reports.find((r) => r.kind === "keys").value,
      memory: { first, all, idle },
    };
  } finally {
    await stopProgram(program);
    driver.remove();
  }
}

const ms = (value) => `${value.toFixed(0).padStart(6)} ms`;
const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

for (const count of SIZES) {
  const result = await measure(count);
  console.log(`\n=== ${count.toLocaleString("en-US")} athletes (load ${load()})`);
  console.log(`${"page".padEnd(14)} ${"opened".padStart(9)} ${"floor".padStart(9)} ${"ratio".padStart(7)} ${"bound".padStart(9)}          PSS after`);
  for (const page of result.pages) {
    const bound = 6 * page.floor + 400;
    const verdict = page.opened <= bound ? "within" : "OVER";
    console.log(
      `${page.route.padEnd(14)} ${ms(page.opened)} ${ms(page.floor)} ${(page.opened / page.floor).toFixed(1).padStart(6)}x ${ms(bound)}  ${verdict.padEnd(6)}  ${page.pss.toFixed(0).padStart(5)} MB`,
    );
  }
  const k = result.keys;
  const enterVerdict = k.enterDrawn <= 4 * k.floorDrawn ? "within" : "OVER";
  console.log(
    `score board Enter: handlers ${ms(k.enterHandled)}, drawn ${ms(k.enterDrawn)}; floor: handlers ${ms(k.floorHandled)}, drawn ${ms(k.floorDrawn)}; ` +
      `${(k.enterDrawn / k.floorDrawn).toFixed(1)}x (4x: ${enterVerdict}); bare save ${ms(k.save)}`,
  );
  console.log(`score board arrow: handlers ${ms(k.arrowHandled)}, drawn ${ms(k.arrowDrawn)}`);
  const { first, all, idle } = result.memory;
  console.log(`web process PSS: first page ${first.toFixed(0)} MB, after every page ${all.toFixed(0)} MB, 20 s later ${idle.toFixed(0)} MB`);
}
