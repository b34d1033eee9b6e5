// The prints of the desktop program (not part of CI): the desktop test driver under Xvfb, on the
// tournament of web/tests/desktop/paper-fixture.mjs (1,000 athletes, then 5,000, each with a card
// of the day, 40 teams, 40 pairs, every athlete in a group of 4), prints to PDF every kind of print as an
// official presses for it (bench/drive-prints.js): the registration list, the group list, the
// sign-in sheet, the score cards of every group (two landscape sheets a group), the handicap
// list, the ranking, the pair ranking, the awards and the budget.
// Floor: the bare engine printing the same rows and columns as plain HTML (bench/print-floor.mjs)
// in a window of its own with no script and no dialog (bench/bare_print.cpp), in as many pages as
// ours; for the score cards, as many sheets with each gate's stroke boxes one shared image. For
// each print, ours against the floor of the same run, OVER where the bound (twice the floor) is
// not met:
//   - from the press to the PDF written (the floor: from the start of its load to its print
//     finished), PDFs read with pdfinfo every 100 ms;
//   - the processor time the web process spends from the PDF written until it is idle (less than
//     20 ms in a second): until then the page takes no click (the floor's window likewise);
//   - the web process's peak resident memory from the press to the PDF (sampled every 100 ms),
//     OVER past 1.5 GB (ours holds the whole program besides what it prints: no ratio);
//   - the most memory maps the web process had meanwhile (read once a second), OVER past half the
//     system's bound (vm.max_map_count), at which the engine's allocator hangs the web process.
// Then how each grows from the smallest tournament to the largest, against the floor's growth
// (OVER past one and a half times it: the cost is to grow with the rows, as the engine's own),
// where each of the four figures is a second or more.
// Also, for reading: the time from the press until the page is back (its buttons usable again).
//
// Run after scripts/build:
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/prints-desktop.mjs [athletes...] [--only=PRINT,...]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { cpuMs, jsonReports, prepareDriver, readProc, stopProgram, webProcesses } from "../web/tests/desktop/driver.mjs";
import { seedPaperTournament } from "../web/tests/desktop/paper-fixture.mjs";
import { floorHtml } from "./print-floor.mjs";

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
/** --only=NAME,NAME: those prints alone (their names as the table gives them). */
const ONLY = process.argv.find((arg) => arg.startsWith("--only="))?.slice("--only=".length).split(",") ?? null;
const BARE_PRINT = join(import.meta.dirname, "../build/bin/bare_print");
/** The bound of each figure: ours within this many times the floor's. */
const BOUND = 2;
/** How much faster than the floor's a figure may grow with the tournament. */
const GROWTH_BOUND = 1.5;
/** The shortest figure whose growth is judged: below it, a run's noise is as large as the figure. */
const MEASURABLE_S = 1;
/** The most resident memory the web process may take while it prints, at any size. */
const MOST_MB = 1536;
/** A second in which the web process used less than this (its timers alone) finds it idle. */
const IDLE_MS = 20;

/** Whether a PDF is whole (pdfinfo reads it). */
const complete = (file) => {
  try {
    execFileSync("pdfinfo", [file], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
};
const pagesOf = (file) => Number(/^Pages:\s+(\d+)/m.exec(execFileSync("pdfinfo", [file], { encoding: "utf8" }))[1]);

/**
 * The system's bound on the memory maps of a process. The web engine's allocator splits its maps
 * as it gives memory back; at this bound it retries for ever and the web process hangs.
 */
const MAP_BOUND = Number(readFileSync("/proc/sys/vm/max_map_count", "utf8"));
/** The most maps the web process may have while it prints: well clear of the system's bound. */
const MOST_MAPS = MAP_BOUND / 2;

/** The resident memory of process `pid` now, in MB (its status: no walk of its maps, which would hold them). */
const residentMb = (pid) => Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? NaN) / 1024;
/** How many memory maps process `pid` has now. */
const mapsOf = (pid) => readProc(`/proc/${pid}/maps`).split("\n").length - 1;

/**
 * Samples the web process of the program `pid` every 100 ms until stopped: [time, resident MB,
 * processor ms, maps]; the maps once a second (reading them walks them all).
 */
function sampleWebProcess(pid, each = () => {}) {
  const samples = [];
  let maps = NaN;
  const timer = setInterval(() => {
    const [web] = webProcesses(pid);
    if (web) {
      if (samples.length % 10 === 0) maps = mapsOf(web);
      const rss = residentMb(web);
      if (Number.isFinite(rss)) samples.push([Date.now(), rss, cpuMs(web), maps]);
    }
    each();
  }, 100);
  return { samples, stop: () => clearInterval(timer) };
}

/** The highest resident memory (MB) and count of maps among `samples`. */
const peaks = (samples) => ({
  peak: Math.max(...samples.map(([, mb]) => mb)),
  maps: Math.max(...samples.map(([, , , maps]) => maps).filter(Number.isFinite)),
});

/**
 * The processor time (s) the web process spent from `from` until it was idle, before `to`; NaN
 * when it was not idle by then.
 */
function cpuUntilIdle(samples, from, to) {
  const after = samples.filter(([t]) => t >= from && t <= to);
  if (after.length === 0) return NaN;
  const [, , startMs] = after[0];
  for (let i = 0; i < after.length; i++) {
    const later = after.find(([t]) => t >= after[i][0] + 1000);
    if (later && later[2] - after[i][2] < IDLE_MS) return (after[i][2] - startMs) / 1000;
  }
  return NaN;
}

/** One run of the program on a tournament of `athletes`: each print's figures and what it held. */
async function runPrints(athletes) {
  const printed = mkdtempSync(join(tmpdir(), "tallyrook-bench-prints-"));
  const seed = (invoke) => seedPaperTournament(invoke, { dayCards: true, athletes, groupAll: true });
  const driver = await prepareDriver("bench-prints", seed, join(import.meta.dirname, "drive-prints.js"), { ONLY });
  const program = driver.start(["--print-to", printed]);
  const { reports, reported } = jsonReports(program, "bench-prints", 7_200_000);
  // When each PDF was whole: file name to time.
  const written = new Map();
  const sampler = sampleWebProcess(program.pid, () => {
    for (const file of readdirSync(printed))
      if (!written.has(file) && complete(join(printed, file))) written.set(file, Date.now());
  });
  const runs = new Map();
  try {
    await reported("the end of the run", (r) => r.kind === "done");
    sampler.stop();
    const fault = reports.find((r) => r.kind === "fault");
    if (fault) throw new Error(`bench-prints: ${fault.value.message}`);
    const starts = reports.filter((r) => r.kind === "start");
    for (const [i, { value: start }] of starts.entries()) {
      const { print, layout, at } = start;
      const when = (kind) => reports.find((r) => r.kind === kind && r.value.print === print)?.value.at ?? NaN;
      const end = when("end");
      const content = reports.find((r) => r.kind === "content" && r.value.print === print)?.value.content;
      const next = starts[i + 1]?.value.at ?? Infinity;
      const [file, pdfAt] = [...written].filter(([, t]) => t >= at && t < next).sort((a, b) => a[1] - b[1])[0] ?? [];
      if (!file || !content) throw new Error(`bench-prints: ${print} printed nothing`);
      const during = sampler.samples.filter(([t]) => t >= at && t <= pdfAt);
      runs.set(print, {
        layout,
        content,
        pages: pagesOf(join(printed, file)),
        ours: {
          toPdf: (pdfAt - at) / 1000,
          afterPdf: cpuUntilIdle(sampler.samples, pdfAt, next),
          back: (end - at) / 1000,
          ...peaks(during),
          // The press to the engine's print, the engine's print, and from there to the PDF written.
          steps: [when("engine") - at, when("printed") - when("engine"), pdfAt - when("printed")].map((ms) => ms / 1000),
        },
      });
    }
  } finally {
    sampler.stop();
    await stopProgram(program);
    driver.remove();
    rmSync(printed, { recursive: true, force: true });
  }
  return runs;
}

/** The floor of one print: the bare engine printing its rows as plain HTML in as many pages. */
async function floorOf({ content, pages, layout }) {
  const folder = mkdtempSync(join(tmpdir(), "tallyrook-bench-floor-"));
  const [html, pdf] = [join(folder, "floor.html"), join(folder, "floor.pdf")];
  writeFileSync(html, floorHtml(content, pages, layout));
  const bare = spawn(BARE_PRINT, [html, pdf, layout.orientation, String(layout.margin)], { stdio: ["ignore", "pipe", "inherit"] });
  const sampler = sampleWebProcess(bare.pid);
  try {
    const started = Date.now();
    const line = await new Promise((resolve, reject) => {
      createInterface({ input: bare.stdout }).on("line", (l) => l.startsWith("bare_print: ") && resolve(l));
      bare.once("exit", (code) => reject(new Error(`bare_print ended (${code}) before its print`)));
    });
    const { printed } = JSON.parse(line.slice("bare_print: ".length));
    const pdfAt = Date.now();
    // Watched until idle, for as long as 60 s.
    while (Date.now() - pdfAt < 60000 && Number.isNaN(cpuUntilIdle(sampler.samples, pdfAt, Infinity)))
      await new Promise((r) => setTimeout(r, 500));
    const during = sampler.samples.filter(([t]) => t >= started && t <= pdfAt);
    return {
      toPdf: printed / 1000,
      afterPdf: cpuUntilIdle(sampler.samples, pdfAt, Infinity),
      back: printed / 1000,
      ...peaks(during),
      pages: pagesOf(pdf),
    };
  } finally {
    sampler.stop();
    bare.kill("SIGTERM");
    rmSync(folder, { recursive: true, force: true });
  }
}

const seconds = (s) => `${s.toFixed(1).padStart(6)} s`;
/** Differences of time smaller than this are under what the bench can tell (its samples' step). */
const RESOLUTION_S = 0.1;
/** Ours over the floor, and OVER past `bound` (more than the resolution `slack` over it). */
const ratio = (ours, floor, bound, slack = 0) => {
  const r = ours / floor;
  const within = r <= bound || ours - floor * bound < slack;
  return `${(Number.isFinite(r) ? r.toFixed(1) : "-").padStart(5)}x${within ? "     " : " OVER"}`;
};

const results = new Map();
for (const athletes of SIZES.length > 0 ? SIZES : [1000, 5000]) {
  const runs = await runPrints(athletes);
  for (const run of runs.values()) run.floor = await floorOf(run);
  results.set(athletes, runs);
  const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  console.log(`\n=== prints of the desktop program, ${athletes.toLocaleString("en")} athletes (load ${load})`);
  const heads = `${"ours".padStart(8)} ${"floor".padStart(8)} ${"ratio".padStart(6)}     `;
  console.log(
    `${"".padEnd(18)} ${"press to PDF".padEnd(33)} ${"PDF to idle (web process CPU)".padEnd(33)} ` +
      `${"peak web process MB".padEnd(20)} ${"maps".padEnd(20)} pages; ours: press to page back =`,
  );
  console.log(
    `${"print".padEnd(18)} ${heads} ${heads} ${"ours".padStart(7)} ${"floor".padStart(7)}      ` +
      `ours, floor; press to engine + engine + to PDF + to page back`,
  );
  for (const [print, { ours, floor, pages }] of runs) {
    const [toEngine, engine, written] = ours.steps;
    const steps = [toEngine, engine, written, ours.back - toEngine - engine - written].map((s) => s.toFixed(1)).join(" + ");
    console.log(
      `${print.padEnd(18)} ${seconds(ours.toPdf)} ${seconds(floor.toPdf)} ${ratio(ours.toPdf, floor.toPdf, BOUND, RESOLUTION_S)} ` +
        `${seconds(ours.afterPdf)} ${seconds(floor.afterPdf)} ${ratio(ours.afterPdf, floor.afterPdf, BOUND, RESOLUTION_S)} ` +
        `${ours.peak.toFixed(0).padStart(7)} ${floor.peak.toFixed(0).padStart(7)}${ours.peak > MOST_MB ? " OVER" : "     "} ` +
        `${String(ours.maps).padStart(7)} ${String(floor.maps).padStart(7)}${ours.maps > MOST_MAPS ? " OVER" : "     "} ` +
        `${pages}, ${floor.pages}; ${ours.back.toFixed(1)} s = ${steps} s`,
    );
  }
}

const sizes = [...results.keys()].sort((a, b) => a - b);
if (sizes.length > 1) {
  const [small, large] = [sizes[0], sizes.at(-1)];
  console.log(`\n=== growth from ${small.toLocaleString("en")} to ${large.toLocaleString("en")} athletes: ours against the floor's`);
  console.log(`${"print".padEnd(18)} ${"press to PDF".padEnd(33)} PDF to idle`);
  for (const print of results.get(small).keys()) {
    const grows = (side, figure) => results.get(large).get(print)[side][figure] / results.get(small).get(print)[side][figure];
    const figures = (figure) => sizes.flatMap((size) => ["ours", "floor"].map((side) => results.get(size).get(print)[side][figure]));
    const cell = (figure) => {
      const [ours, floor] = [grows("ours", figure), grows("floor", figure)];
      const growths = `x${ours.toFixed(1).padEnd(5)} floor x${floor.toFixed(1).padEnd(5)}`;
      // A growth between figures of a few tenths of a second says nothing: their noise is as large.
      if (!figures(figure).every((s) => s >= MEASURABLE_S)) return `${growths} (under ${MEASURABLE_S} s)`;
      return `${growths} ${ratio(ours, floor, GROWTH_BOUND)}`;
    };
    console.log(`${print.padEnd(18)} ${cell("toPdf").padEnd(33)} ${cell("afterPdf")}`);
  }
}
