// Long prints of the desktop program, as WebKitGTK's own print operation writes them: the
// desktop test driver (build/bin/tallyrook-desktop-driver) runs the program with drive-paper.js
// in its pages on a tournament of 1,000 athletes, 40 teams and 200 groups (paper-fixture.mjs),
// and the dialog of every print is answered at once. The team ranking carries its head on every
// page and keeps every team's block whole; the score cards of 200 groups come out as 400
// landscape pages, and the page, left to itself, leaves its print mode and answers again soon
// after the PDF. The web process's peak memory is recorded. Needs an X display
// (scripts/desktop-print runs it under Xvfb). The PDFs are kept in web/test-results/desktop/paper.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { pdfPages } from "../browser/print-fixture.mjs";
import { jsonReports, prepareDriver, webProcessMemory, whileRunning } from "./driver.mjs";
import { GROUPS, PAIRS, PAPER_TOURNAMENT, TEAMS, TEAM_TYPE, athleteCode, seedPaperTournament, teamCode, teamMembers } from "./paper-fixture.mjs";
import { assertHeadsAboveRows, assertPagesWithRows, assertTeamBlocks, bare } from "./printed-pages.mjs";

const printed = resolve(import.meta.dirname, "../../test-results/desktop/paper");
const CARDS = `${PAPER_TOURNAMENT} - ใบบันทึกคะแนน บุคคล.pdf`;
/**
 * How long after the cards' PDF the page must answer again. A page that never leaves its print
 * mode never answers; on an ordinary machine it answers within seconds (the test says how many),
 * but with five busy tasks a core leaving the 400 sheets and drawing the next page took over a
 * minute: a bound for a loaded machine.
 */
const FREE_WITHIN_MS = 300_000;

let driver;
let run;

// The moment a file is complete (performance.now()): it exists and pdfinfo reads it.
function whenComplete(file) {
  try {
    statSync(file);
    execFileSync("pdfinfo", [file], { stdio: "ignore" });
    return performance.now();
  } catch {
    return null;
  }
}

before(async () => {
  rmSync(printed, { recursive: true, force: true });
  mkdirSync(printed, { recursive: true });
  driver = await prepareDriver("paper", seedPaperTournament, "drive-paper.js", { TEAM_TYPE, PAIRS });
  const child = driver.start(["--print-to", printed]);
  const { reports, reported } = jsonReports(child, "drive-paper", 900_000);
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  let peak = 0;
  let cardsAt = null;
  const watch = setInterval(() => {
    peak = Math.max(peak, webProcessMemory(child.pid)?.peak ?? 0);
    cardsAt ??= whenComplete(join(printed, CARDS));
  }, 250);
  const { code, outcome } = await whileRunning(
    child,
    async () => {
      await reported("the cards' print", (r) => r.kind === "cards");
      // The page leaves its print mode by itself; from the PDF on, it has the bound to answer.
      while (cardsAt === null) await new Promise((r) => setTimeout(r, 250));
      // The bound's timer is cleared once the page answers: a timer left running would hold the
      // test's process, and with it every later test file, until it ran out.
      let bound;
      const free = await Promise.race([
        // When the page's word came, on this process's monotonic clock.
        reported("the page answering after the cards' print", (r) => r.kind === "free").then(() => ({ at: performance.now() })),
        new Promise((r) => (bound = setTimeout(() => r(null), FREE_WITHIN_MS))),
      ]).finally(() => clearTimeout(bound));
      if (!free) child.kill("SIGKILL");
      return { free, pdfAt: cardsAt };
    },
    1_200_000,
  );
  clearInterval(watch);
  run = { code, stderr, reports, peak, ...outcome };
  writeFileSync(join(printed, "memory.txt"), `web process peak: ${peak.toFixed(0)} MB\n`);
});
after(() => driver?.remove());

test("the program printed the team ranking and the score cards and ended", (t) => {
  t.diagnostic(`web process peak memory: ${run.peak.toFixed(0)} MB`);
  assert.equal(run.code, 0, run.stderr);
  assert.equal(run.reports.find((r) => r.kind === "fault"), undefined, run.stderr);
  assert.ok(run.reports.some((r) => r.kind === "ranking"), run.stderr);
});

test("the team ranking carries its head on every page and keeps every team's block whole", () => {
  const file = readdirSync(printed).find((f) => f.startsWith(PAPER_TOURNAMENT) && f.includes(TEAM_TYPE) && f !== CARDS);
  assert.ok(file, `no team ranking among ${readdirSync(printed)}`);
  const pdf = readFileSync(join(printed, file));
  const teams = Array.from({ length: TEAMS }, (_, t) => ({ code: teamCode(t), members: teamMembers(t).map(athleteCode) }));
  const found = assertTeamBlocks(pdf, teams, /K\d{4}/, "the team ranking");
  assert.ok(pdfPages(pdf).length > 2);
  // Teams of five fit a page: each on one page.
  for (const [code, { pages }] of found) assert.equal(pages.size, 1, `${code} on pages ${[...pages].map((n) => n + 1)}`);
});

test("the score cards of 200 groups print as 400 landscape pages, and the page answers again soon after", (t) => {
  const pages = execFileSync("pdfinfo", [join(printed, CARDS)], { encoding: "utf8" });
  assert.match(pages, new RegExp(`^Pages:\\s+${GROUPS * 2}$`, "m"));
  assert.match(pages, /^Page size:\s+84[12](\.\d+)? x 595(\.\d+)? pts/m);
  assert.ok(run.free, `the page did not answer within ${FREE_WITHIN_MS / 1000} s of the PDF\n${run.stderr}`);
  t.diagnostic(`the page answered ${((run.free.at - run.pdfAt) / 1000).toFixed(1)} s after the PDF was written`);
});

test("the pair list of 40 pairs among 1,000 athletes: a row on every page, no heading alone at a page's foot, every row once", () => {
  const file = readdirSync(printed).find((f) => f.includes(" - รายชื่อนักกีฬา คู่ผสม - "));
  assert.ok(file, `no pair list among ${readdirSync(printed)}`);
  const pdf = readFileSync(join(printed, file));
  const head = new RegExp(`^${bare("ลำดับชื่อ")}`);
  assertPagesWithRows(pdf, { headings: ["รายการคู่", "นักกีฬาที่ลง คู่ผสม"], head }, "the pair list");
  const numbers = assertHeadsAboveRows(pdf, head, "the pair list").flat();
  const count = (n) => Array.from({ length: n }, (_, i) => i + 1);
  // The 40 pairs, then their 80 athletes, each once.
  assert.deepEqual(numbers, [...count(PAIRS), ...count(2 * PAIRS)]);
});
