// The long prints of the desktop program (not part of CI): the desktop test driver under Xvfb,
// on the tournament of web/tests/desktop/paper-fixture.mjs (1,000 athletes, then 5,000, each with
// a card of the day, 40 teams, 200 groups), prints to PDF, as an official presses for them:
//   1. the registration list of every athlete (Export, PDF);
//   2. the ranking of the men (Export, PDF);
//   3. the score cards of 200 groups: 400 landscape sheets.
// Floor: the same markup as the engine was handed it, put in place of the page as static markup
// and printed straight through the same bridge (the engine's own print of it, none of our code:
// rendering, paper layout, cutting tables). For each print, ours against the floor of the same
// run, and OVER where the bound (twice the floor) is not met:
//   - from the press to the PDF written (the floor: from its print request), PDFs read with
//     pdfinfo every 100 ms;
//   - the processor time the web process spends from the PDF written until it is idle (less than
//     20 ms in a second), the page being put back after the print: until then it takes no click.
// Then how each grows from the smallest tournament to the largest, against the floor's growth
// (OVER past one and a half times it: the cost is to grow with the rows, as the engine's own).
// Also, for reading: the time from the press until the page is back (its menu usable again) and
// the web process's peak resident memory meanwhile (sampled every 100 ms).
//
// Run after scripts/build (each size about five minutes on a busy machine):
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/prints-desktop.mjs [athletes...]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cpuMs, jsonReports, prepareDriver, stopProgram, webProcessMemory, webProcesses } from "../web/tests/desktop/driver.mjs";
import { seedPaperTournament } from "../web/tests/desktop/paper-fixture.mjs";

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
const PRINTS = ["registration list", "ranking", "score cards"];
/** The bound of each figure: ours within this many times the floor's. */
const BOUND = 2;
/** How much faster than the floor's a figure may grow with the tournament. */
const GROWTH_BOUND = 1.5;
/** A second in which the web process used less than this (its timers alone) finds it idle. */
const IDLE_MS = 20;

/** One run of the program on a tournament of `athletes`: each print's figures, ours and the floor's. */
async function runPrints(athletes) {
  const printed = mkdtempSync(join(tmpdir(), "tallyrook-bench-prints-"));
  const seed = (invoke) => seedPaperTournament(invoke, { dayCards: true, athletes });
  const driver = await prepareDriver("bench-prints", seed, join(import.meta.dirname, "drive-prints.js"));
  const program = driver.start(["--print-to", printed]);
  const { reports, reported } = jsonReports(program, "bench-prints", 3_600_000);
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
  try {
    await reported("the end of the run", (r) => r.kind === "done");
  } finally {
    clearInterval(sampler);
    await stopProgram(program);
    driver.remove();
    rmSync(printed, { recursive: true, force: true });
  }
  const fault = reports.find((r) => r.kind === "fault");
  if (fault) throw new Error(`bench-prints: ${fault.value.message}`);

  const starts = reports.filter((r) => r.kind === "start").map((r) => r.value.at);
  // The first PDF written after `at`, and the next print's start.
  const pdfAfter = (at) => Math.min(...[...written.values()].filter((t) => t >= at));
  const nextStart = (at) => Math.min(...starts.filter((t) => t > at));
  // The processor time the web process spent from the PDF written after `at` until it was idle,
  // before the next print started (or the run ended); NaN when it was not idle by then.
  function cpuAfterPdf(at) {
    const pdfAt = pdfAfter(at);
    const after = samples.filter(([t]) => t >= pdfAt && t <= nextStart(at));
    if (after.length === 0) return NaN;
    const [, , startMs] = after[0];
    for (let i = 0; i < after.length; i++) {
      const later = after.find(([t]) => t >= after[i][0] + 1000);
      if (later && later[2] - after[i][2] < IDLE_MS) return (after[i][2] - startMs) / 1000;
    }
    return NaN;
  }
  const runs = new Map();
  for (const start of reports.filter((r) => r.kind === "start")) {
    const { print, side, at } = start.value;
    const end = reports.find((r) => r.kind === "end" && r.value.print === print && r.value.side === side).value.at;
    const during = samples.filter(([t]) => t >= at && t <= end).map(([, mb]) => mb);
    const before = samples.filter(([t]) => t < at).at(-1)?.[1] ?? NaN;
    runs.set(`${print}:${side}`, {
      toPdf: (pdfAfter(at) - at) / 1000,
      afterPdf: cpuAfterPdf(at),
      back: (end - at) / 1000,
      peak: Math.max(...during),
      before,
    });
  }
  return { runs, peak: samples.reduce((most, [, mb]) => Math.max(most, mb), 0) };
}

const seconds = (s) => `${s.toFixed(1).padStart(6)} s`;
/** Ours over the floor, and OVER past `bound`. */
const ratio = (ours, floor, bound) => {
  const r = ours / floor;
  return `${r.toFixed(1).padStart(5)}x${Number.isFinite(r) && r <= bound ? "     " : " OVER"}`;
};

const results = new Map();
for (const athletes of SIZES.length > 0 ? SIZES : [1000, 5000]) {
  const { runs, peak } = await runPrints(athletes);
  results.set(athletes, runs);
  const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  console.log(`\n=== prints of the desktop program, ${athletes.toLocaleString("en")} athletes (load ${load})`);
  const heads = `${"ours".padStart(8)} ${"floor".padStart(8)} ${"ratio".padStart(6)}     `;
  console.log(`${"".padEnd(18)} ${"press to PDF".padEnd(33)} ${"PDF to idle (web process CPU)".padEnd(33)} press to page back; peak web MB`);
  console.log(`${"print".padEnd(18)} ${heads} ${heads} ours, floor (before the print)`);
  for (const print of PRINTS) {
    const ours = runs.get(`${print}:ours`);
    const floor = runs.get(`${print}:floor`);
    console.log(
      `${print.padEnd(18)} ${seconds(ours.toPdf)} ${seconds(floor.toPdf)} ${ratio(ours.toPdf, floor.toPdf, BOUND)} ` +
        `${seconds(ours.afterPdf)} ${seconds(floor.afterPdf)} ${ratio(ours.afterPdf, floor.afterPdf, BOUND)} ` +
        `${ours.back.toFixed(1)} s, ${floor.back.toFixed(1)} s; ` +
        `${ours.peak.toFixed(0)} (${ours.before.toFixed(0)}), ${floor.peak.toFixed(0)} (${floor.before.toFixed(0)})`,
    );
  }
  console.log(`web process peak over the run: ${peak.toFixed(0)} MB`);
}

const sizes = [...results.keys()].sort((a, b) => a - b);
if (sizes.length > 1) {
  const [small, large] = [sizes[0], sizes.at(-1)];
  console.log(`\n=== growth from ${small.toLocaleString("en")} to ${large.toLocaleString("en")} athletes: ours against the floor's`);
  console.log(`${"print".padEnd(18)} ${"press to PDF".padEnd(33)} PDF to idle`);
  for (const print of PRINTS) {
    const grows = (side, figure) => results.get(large).get(`${print}:${side}`)[figure] / results.get(small).get(`${print}:${side}`)[figure];
    const cell = (figure) => {
      const [ours, floor] = [grows("ours", figure), grows("floor", figure)];
      return `x${ours.toFixed(1).padEnd(5)} floor x${floor.toFixed(1).padEnd(5)} ${ratio(ours, floor, GROWTH_BOUND)}`;
    };
    console.log(`${print.padEnd(18)} ${cell("toPdf").padEnd(33)} ${cell("afterPdf")}`);
  }
}
