// The long prints of the desktop program (not part of CI): the desktop test driver under Xvfb,
// on the tournament of web/tests/desktop/paper-fixture.mjs (1,000 athletes, each with a card of
// the day, 40 teams, 200 groups), prints to PDF, as an official presses for them:
//   1. the registration list of 1,000 athletes (Export, PDF);
//   2. the ranking of the 500 men (Export, PDF);
//   3. the score cards of 200 groups: 400 landscape sheets.
// For each: the time from the press until the page is back, the web process's peak resident
// memory meanwhile (sampled every 100 ms), and the processor time the web process spends from
// the moment the PDF is written until it is idle (less than 20 ms in a second), the page being
// put back after the print; floor: the same markup as the engine was handed it,
// put in place of the page as static markup and printed straight through the same bridge (the
// engine's own print of it, none of our code: rendering, paper layout, cutting tables), timed
// until its print is answered. Ratios are ours over the floor of the same run.
//
// Run after scripts/build:  xvfb-run -a -s "-screen 0 1280x800x24" node bench/prints-desktop.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cpuMs, jsonReports, prepareDriver, stopProgram, webProcessMemory, webProcesses } from "../web/tests/desktop/driver.mjs";
import { seedPaperTournament } from "../web/tests/desktop/paper-fixture.mjs";

const printed = mkdtempSync(join(tmpdir(), "tallyrook-bench-prints-"));
const driver = await prepareDriver("bench-prints", (invoke) => seedPaperTournament(invoke, { dayCards: true }), join(import.meta.dirname, "drive-prints.js"));
const program = driver.start(["--print-to", printed]);
const { reports, reported } = jsonReports(program, "bench-prints", 1_800_000);
// The web process's resident memory and processor time, sampled: [time, MB, ms]; and when each
// PDF was complete (pdfinfo reads it): file name to time.
const samples = [];
const written = new Map();
const complete = (file) => {
  try {
    execFileSync("pdfinfo", [join(printed, file)], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
};
const sampler = setInterval(() => {
  const memory = webProcessMemory(program.pid);
  const [web] = webProcesses(program.pid);
  if (memory) samples.push([Date.now(), memory.rss, web ? cpuMs(web) : NaN]);
  for (const file of readdirSync(printed)) if (!written.has(file) && complete(file)) written.set(file, Date.now());
}, 100);
let everPeak = 0;
try {
  await reported("the end of the run", (r) => r.kind === "done");
  everPeak = webProcessMemory(program.pid)?.peak ?? NaN;
} finally {
  clearInterval(sampler);
  await stopProgram(program);
  driver.remove();
  rmSync(printed, { recursive: true, force: true });
}

const fault = reports.find((r) => r.kind === "fault");
if (fault) throw new Error(`bench-prints: ${fault.value.message}`);

// The processor time the web process spent from the first PDF written after `at` until it was
// idle: the first second in which it used less than 20 ms (its timers alone), before the next
// print started (or the run ended); NaN when it was not idle by then.
const IDLE_MS = 20;
function cpuAfterPdf(at) {
  const pdfAt = Math.min(...[...written.values()].filter((t) => t >= at));
  const next = Math.min(...reports.filter((r) => r.kind === "start" && r.value.at > at).map((r) => r.value.at));
  const after = samples.filter(([t]) => t >= pdfAt && t <= next);
  if (after.length === 0) return NaN;
  const [, , startMs] = after[0];
  for (let i = 0; i < after.length; i++) {
    const later = after.find(([t]) => t >= after[i][0] + 1000);
    if (later && later[2] - after[i][2] < IDLE_MS) return (after[i][2] - startMs) / 1000;
  }
  return NaN;
}

// Each print's time and the highest memory sampled while it ran.
const runs = new Map();
for (const start of reports.filter((r) => r.kind === "start")) {
  const { print, side, at } = start.value;
  const end = reports.find((r) => r.kind === "end" && r.value.print === print && r.value.side === side).value.at;
  const during = samples.filter(([t]) => t >= at && t <= end).map(([, mb]) => mb);
  const before = samples.filter(([t]) => t < at).at(-1)?.[1] ?? NaN;
  runs.set(`${print}:${side}`, { seconds: (end - at) / 1000, peak: Math.max(...during), before, afterPdf: cpuAfterPdf(at) });
}

const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(`\n=== prints of the desktop program (load ${load})`);
console.log(`${"print".padEnd(18)} ${"ours".padStart(9)} ${"floor".padStart(9)} ${"ratio".padStart(7)}   peak web process: ours, floor (MB, before the print)`);
for (const print of ["registration list", "ranking", "score cards"]) {
  const ours = runs.get(`${print}:ours`);
  const floor = runs.get(`${print}:floor`);
  console.log(
    `${print.padEnd(18)} ${ours.seconds.toFixed(1).padStart(7)} s ${floor.seconds.toFixed(1).padStart(7)} s ${(ours.seconds / floor.seconds).toFixed(1).padStart(6)}x   ` +
      `${ours.peak.toFixed(0)} (${ours.before.toFixed(0)}), ${floor.peak.toFixed(0)} (${floor.before.toFixed(0)})`,
  );
}
console.log(`\nprocessor time of the web process from the PDF written until idle (the page put back)`);
console.log(`${"print".padEnd(18)} ${"ours".padStart(9)} ${"floor".padStart(9)} ${"ratio".padStart(7)}`);
for (const print of ["registration list", "ranking", "score cards"]) {
  const ours = runs.get(`${print}:ours`).afterPdf;
  const floor = runs.get(`${print}:floor`).afterPdf;
  console.log(`${print.padEnd(18)} ${ours.toFixed(1).padStart(7)} s ${floor.toFixed(1).padStart(7)} s ${(ours / floor).toFixed(1).padStart(6)}x`);
}
console.log(`web process peak over the whole run (VmHWM): ${everPeak.toFixed(0)} MB`);
