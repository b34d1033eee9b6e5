// Prints of pages of long Thai names, as WebKitGTK's own print operation writes them: the desktop
// test driver (build/bin/tallyrook-desktop-driver) runs the program with drive-paper-pages.js in
// its pages on the tournament of long-names-fixture.mjs, and the dialog of every print is
// answered at once. A print pressed the moment the registration page offers it waits for the
// list and carries its head on every page; the team ranking, the pair list and the budget carry
// their heads on every page that goes on with a table, and no page holds a summary row without its
// team; the ranking scrolled down stands where it stood after its print. Needs an X display
// (scripts/desktop-print runs it under Xvfb). The PDFs are kept in
// web/test-results/desktop/paper-pages.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { pdfPages } from "../browser/print-fixture.mjs";
import { jsonReports, prepareDriver, whileRunning } from "./driver.mjs";
import { ATHLETES, PAIRS, SPONSORS, TEAM_SIZES, longCode, seedLongNames, teamCode, teamMembers } from "./long-names-fixture.mjs";
import { assertHeadsAboveRows, assertPagesWithRows, assertRowsWhole, assertTeamBlocks, bare, pageLines } from "./printed-pages.mjs";

const printed = resolve(import.meta.dirname, "../../test-results/desktop/paper-pages");
/** How far down the ranking is scrolled before its print. */
const SCROLL = 4000;

let driver;
let run;

before(async () => {
  rmSync(printed, { recursive: true, force: true });
  mkdirSync(printed, { recursive: true });
  driver = await prepareDriver("paper-pages", seedLongNames, "drive-paper-pages.js", { SCROLL });
  const child = driver.start(["--print-to", printed]);
  const { reports } = jsonReports(child, "drive-paper-pages", 0);
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const { code } = await whileRunning(child, () => undefined, 1_200_000);
  run = { code, stderr, said: (kind) => reports.find((r) => r.kind === kind)?.value, reports };
});
after(() => driver?.remove());

// The print whose file name, from the page's title, holds " - <title> - ".
function readPrint(title) {
  const file = readdirSync(printed).find((f) => f.includes(` - ${title} - `));
  assert.ok(file, `no print "${title}" among ${JSON.stringify(readdirSync(printed))}`);
  return readFileSync(join(printed, file));
}

test("the program printed every page it was asked to and ended", () => {
  assert.equal(run.code, 0, run.stderr);
  assert.equal(run.said("fault"), undefined, run.stderr);
  assert.equal(run.reports.filter((r) => r.kind === "printed").length, 5, run.stderr);
});

test("the registration list printed the moment the page offers it holds every athlete, its head on every page", () => {
  assert.ok(run.said("early"), run.stderr);
  assertRowsWhole(readPrint("รายชื่อนักกีฬา บุคคล"), ATHLETES, "the registration list");
});

test("the ranking scrolled down stands where it stood after its print", () => {
  const { before: shown, after: back } = run.said("scroll") ?? {};
  assert.ok(shown && back, run.stderr);
  assert.equal(back.index, shown.index, `row ${shown.index} stood at the top before the print, row ${back.index} after it`);
  assert.ok(Math.abs(back.above - shown.above) < shown.height, `the top row moved from ${shown.above} to ${back.above} px`);
});

test("the team ranking of teams of 4 to 9 with long names carries its head on every page, each team with its members and summary", () => {
  const teams = TEAM_SIZES.map((_, t) => ({ code: teamCode(t), members: teamMembers(t).map(longCode) }));
  assertTeamBlocks(readPrint("อันดับทีม"), teams, /L\d{3}/, "the team ranking");
});

test("the pair list carries its head on every page that goes on with a list, a row on every page, no heading alone at a page's foot", () => {
  const pdf = readPrint("รายชื่อนักกีฬา คู่ผสม");
  const head = new RegExp(`^${bare("ลำดับชื่อ")}`);
  assertPagesWithRows(pdf, { headings: ["รายการคู่", "นักกีฬาที่ลง คู่ผสม"], head }, "the pair list");
  const numbers = assertHeadsAboveRows(pdf, head, "the pair list").flat();
  // The 40 pairs, then their 80 athletes, each once.
  const count = (n) => Array.from({ length: n }, (_, i) => i + 1);
  assert.deepEqual(numbers, [...count(PAIRS), ...count(2 * PAIRS)]);
});

test("the budget carries the sponsors' head above every sponsor, their total with them", () => {
  const pages = pdfPages(readPrint("งบประมาณ"));
  const sponsors = [];
  for (const [n, page] of pages.entries()) {
    const lines = pageLines(page);
    const first = lines.findIndex((l) => /S\d+$/.test(l.text));
    const total = lines.findIndex((l) => l.text.startsWith(bare("รวมกองสนับสนุน")));
    if (first < 0) {
      assert.equal(total, -1, `page ${n + 1}: the sponsors' total without a sponsor`);
      continue;
    }
    const head = lines.findIndex((l) => l.text.startsWith(bare("ลำดับชื่อผู้สนับสนุน")));
    assert.ok(head >= 0 && head < first, `page ${n + 1}: sponsors without the head above them`);
    sponsors.push(...lines.flatMap((l) => [...l.text.matchAll(/S(\d+)$/g)].map(([, s]) => Number(s))));
  }
  assert.deepEqual(sponsors, Array.from({ length: SPONSORS }, (_, s) => s + 1));
});
