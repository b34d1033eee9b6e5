// One display window's refresh in the desktop program (not part of CI): the desktop test driver
// under Xvfb, the tournament of bench/display-tournament.mjs (1,000 athletes, every card of the
// day complete), made through the test host. The display window's own page times its loads
// (bench/drive-display-refresh.js): from the first of its six calls until the new lists are on
// screen and the next frame is drawn. Two kinds of load, ten of each: the lists unchanged since
// the last load, and one card changed every 2.5 s (as scores come in during play, a load finds
// one or two athletes moved). Floor: the same six calls through the same bridge, answers parsed
// (the first figure of the load is that part: "answered"). Budget: 300 ms a refresh.
//
// Run after scripts/build:  xvfb-run -a -s "-screen 0 1400x900x24" node bench/display-refresh.mjs
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { jsonReports, prepareDriver, stopProgram, whileRunning } from "../web/tests/desktop/driver.mjs";
import { seedDisplayTournament } from "./display-tournament.mjs";

const DAY = "2026-03-01";
const ATHLETES = 1000;
const LOADS = 10;
const BUDGET_MS = 300;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seed = (invoke) => seedDisplayTournament(invoke, DAY, ATHLETES);

const load = () => readFileSync("/proc/loadavg", "utf8").split(" ")[0];
const driver = await prepareDriver("bench-display-refresh", seed, join(import.meta.dirname, "drive-display-refresh.js"), { DAY, LOADS });
let program;
try {
  program = driver.start();
  const { reports, reported } = jsonReports(program, "refresh-bench", 5 * 60_000);
  await whileRunning(
    program,
    async () => {
      const loadBefore = load();
      const floor = median(await reported("the bare calls", (r) => r.kind === "bare"));
      const loads = reports.filter((r) => r.kind === "load").map((r) => r.value);
      console.log(`display refresh, ${ATHLETES} athletes, desktop program (machine load ${loadBefore} / ${load()}); medians of ${LOADS}`);
      for (const [label, list] of [
        ["lists unchanged", loads.slice(1, LOADS + 1)],
        ["a card changed", loads.slice(LOADS + 1, 2 * LOADS + 1)],
      ]) {
        const drawn = median(list.map((l) => l.drawn));
        const verdict = drawn <= BUDGET_MS ? "within" : "OVER";
        console.log(
          `  ${label.padEnd(16)} answered ${median(list.map((l) => l.answered)).toFixed(0).padStart(4)} ms  on screen ${median(list.map((l) => l.shown)).toFixed(0).padStart(4)} ms  ` +
            `drawn ${drawn.toFixed(0).padStart(4)} ms (worst ${Math.max(...list.map((l) => l.drawn)).toFixed(0)})   floor ${floor.toFixed(0).padStart(4)} ms   ` +
            `ratio ${(drawn / floor).toFixed(2)}   budget ${BUDGET_MS} ms (${verdict})`,
        );
      }
      await stopProgram(program);
    },
    10 * 60_000,
  );
} finally {
  await stopProgram(program);
  driver.remove();
}
