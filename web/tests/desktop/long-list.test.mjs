// The registration page's list of 1,000 athletes in the desktop program: the desktop test driver
// (build/bin/tallyrook-desktop-driver) runs the program with drive-long-list.js in its pages.
// On screen the list draws only the rows near the screen, tells screen readers the count and
// each row's place, clips no Thai mark, cuts only a name too long for the window, keeps its
// column widths while it scrolls, keeps the focused row and a row being edited, and hands the
// focus back to the edit button when the edit ends; printed through the Export menu (to a
// PDF, the print dialog answered at once), it holds every athlete once, with its head on every
// page and no row split between two. Needs an X display
// (scripts/desktop-print runs it under Xvfb). The PDF is kept in web/test-results/desktop/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { jsonReports, prepareDriver, whileRunning } from "./driver.mjs";
import { assertRowsWhole } from "./printed-pages.mjs";

const printed = resolve(import.meta.dirname, "../../test-results/desktop/long-list");
const ATHLETES = 1000;
const TOURNAMENT = "ชิงถ้วยพระราชทาน";
const code = (i) => `K${String(i).padStart(4, "0")}`;
// Long and short provinces and lines of one to three match types, spread over the list; and one
// name longer than any window.
const PROVINCES = ["ชลบุรี", "พระนครศรีอยุธยา", "กรุงเทพมหานคร", "นครศรีธรรมราช", "ตาก"];
const TYPES = ["บุคคล", "บุคคล, ทีม", "บุคคล, ทีม, คู่ผสม"];
const LONG_NAME = `พระองค์เจ้าศักดิ์สิทธิ์ประเสริฐศักดิ์ เจริญรุ่งเรืองกิจการวงศ์ไทยพานิชย์สกุล ${code(0)}`;

let driver;
let run;

async function seed(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", { name: TOURNAMENT, eventDate: null, venue: null, format: "hat" });
  await invoke("import_athletes", {
    tournamentId,
    athletes: Array.from({ length: ATHLETES }, (_, i) => ({
      // Marks stacked above upper vowels, in every row.
      name: i === 0 ? LONG_NAME : `ศักดิ์สิทธิ์ ปิ่นปั้น ${code(i)}`,
      age: 20 + (i % 50),
      sex: i % 2 ? "female" : "male",
      province: PROVINCES[i % PROVINCES.length],
      matchType: TYPES[i % TYPES.length],
    })),
  });
  return tournamentId;
}

before(async () => {
  rmSync(printed, { recursive: true, force: true });
  mkdirSync(printed, { recursive: true });
  driver = await prepareDriver("long-list", seed, "drive-long-list.js", { ATHLETES });
  const child = driver.start(["--print-to", printed]);
  const { reports } = jsonReports(child, "drive-long-list", 0);
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const { code: exit } = await whileRunning(child, () => undefined, 180_000);
  run = { exit, stderr, said: (kind) => reports.find((r) => r.kind === kind)?.value };
});
after(() => driver?.remove());

test("the program ran the list to its print and ended", () => {
  assert.equal(run.exit, 0, run.stderr);
  assert.equal(run.said("fault"), undefined, run.stderr);
  assert.ok(run.said("printed"), run.stderr);
});

test("on screen only the rows near the screen are drawn, each telling its place among all, none clipping a mark", () => {
  const drawn = run.said("drawn");
  assert.ok(drawn, run.stderr);
  assert.ok(drawn.rows > 0 && drawn.rows < 100, `${drawn.rows} rows drawn`);
  assert.equal(drawn.rowCount, ATHLETES + 1);
  assert.deepEqual(drawn.indexes, Array.from({ length: drawn.rows }, (_, i) => i + 2));
  assert.deepEqual(drawn.clipping, []);
});

test("the columns keep their widths while the list scrolls, and cut no text but a name too long for the window", () => {
  const columns = run.said("columns");
  assert.ok(columns, run.stderr);
  assert.deepEqual(columns.end.widths, columns.top.widths);
  assert.deepEqual(columns.top.cut, {});
  // The list is newest first: the first athlete imported, with the long name, is the last row.
  assert.deepEqual(columns.end.cut, { ชื่อ: [LONG_NAME] });
});

test("the focused row stays drawn when scrolled away; an edited row stays, and gets the focus back", () => {
  assert.deepEqual(run.said("focus"), { kept: true, neighbours: [true, true], lastDrawn: true });
  const edit = run.said("edit");
  assert.ok(edit, run.stderr);
  assert.equal(edit.formName, edit.name);
  assert.deepEqual(
    { rowKept: edit.rowKept, tinted: edit.tinted, focusBack: edit.focusBack, inSight: edit.inSight },
    { rowKept: true, tinted: true, focusBack: true, inSight: true },
  );
});

test("the printed list holds every athlete once, its head on every page, no row split between two pages", () => {
  const [file] = readdirSync(printed).filter((f) => f.startsWith(`${TOURNAMENT} - รายชื่อนักกีฬา`));
  assert.ok(file, `no print among ${readdirSync(printed)}`);
  const text = execFileSync("pdftotext", [join(printed, file), "-"], { encoding: "utf8", maxBuffer: 64 << 20 });
  const codes = text.match(/\bK\d{4}\b/g) ?? [];
  assert.deepEqual(codes.sort(), Array.from({ length: ATHLETES }, (_, i) => code(i)));
  assertRowsWhole(readFileSync(join(printed, file)), ATHLETES, "1,000 athletes");
});
