// One display window's refresh in the desktop program (not part of CI): the desktop test driver
// under Xvfb, a tournament of 1,000 athletes (500 men, 500 women, every card of the day complete)
// and two sponsors, made through the test host. The display window's own page times its loads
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

const DAY = "2026-03-01";
const ATHLETES = 1000;
const LOADS = 10;
const BUDGET_MS = 300;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gates = (n) =>
  ["A", "B"].flatMap((course) =>
    Array.from({ length: 12 }, (_, i) => ({ course, gateNumber: i + 1, strokes: 2 + ((n * 7 + i * 3) % 4) })),
  );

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
  for (let i = 0; i < athletes.length; i += 50) {
    await Promise.all(
      athletes.slice(i, i + 50).map((athlete, k) =>
        invoke("save_match_result", { tournamentId, athleteId: athlete.id, matchDate: DAY, event: "", teamId: null, gates: gates(i + k) }),
      ),
    );
  }
  await invoke("save_sponsors", { tournamentId, sponsors: [{ name: "บริษัทสองหมื่น", amount: 20000 }, { name: "ร้านห้าพัน", amount: 5000 }] });
  return tournamentId;
}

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
