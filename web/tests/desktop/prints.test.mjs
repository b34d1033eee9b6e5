// The desktop program's prints as they come out of its print dialog and WebKitGTK's own print
// operation: the desktop test driver (build/bin/tallyrook-desktop-driver) runs the program with
// drive-prints.js in its pages, and the dialog of every print, which comes up on "Print to File"
// to a PDF named after the page's title, is answered at once. Needs an X display
// (scripts/desktop-print runs it under Xvfb). The PDFs are kept in web/test-results/desktop/.
//
// Score cards must come out A4 landscape at full size, one page per sheet, the body rows their
// height with their borders (to the CSS pixel on which WebKitGTK paints each rule), the table
// above the footer band, and names broken only at their blanks (WebKitGTK breaks Thai lines
// with its own dictionary); the sign-in sheet and the athlete list stay portrait.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { SPLIT_NAMES, pdfPages, seedPrintTournament } from "../browser/print-fixture.mjs";
import { prepareDriver } from "./driver.mjs";
import { PT, assertRowsWhole, bare, rulesAlong } from "./printed-pages.mjs";

const printed = resolve(import.meta.dirname, "../../test-results/desktop");
const TOURNAMENT = "ชิงแชมป์จังหวัด";

let driver;
let run;

before(async () => {
  // The PDFs of an earlier run go; what the other desktop tests keep beside them stays.
  mkdirSync(printed, { recursive: true });
  for (const file of readdirSync(printed)) if (file.endsWith(".pdf")) rmSync(join(printed, file));
  driver = await prepareDriver("print", seedPrintTournament, "drive-prints.js");
  const child = driver.start(["--print-to", printed]);
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const timer = setTimeout(() => child.kill("SIGKILL"), 120_000);
  const code = await new Promise((resolveExit) => child.once("exit", (c, signal) => resolveExit(c ?? signal)));
  clearTimeout(timer);
  run = { code, stderr };
});
after(() => driver?.remove());

// The print whose file name, from the page's title, starts with the tournament and `name`.
function readPrint(name) {
  const start = `${TOURNAMENT} - ${name}`;
  const file = readdirSync(printed).find((f) => f === `${start}.pdf` || f.startsWith(`${start} - `));
  assert.ok(file, `no print named "${start}" among ${JSON.stringify(readdirSync(printed))}`);
  return readFileSync(join(printed, file));
}

// The lines in which `name` is printed within `area` (millimetres), as their text without
// blanks and marks and where they end: from the word that starts the name, along its line,
// then on each line below that starts at the same left edge, while the words continue the
// name. pdftotext cuts words where glyphs stand apart, so what counts is where lines end.
function printedLines({ words }, name, area) {
  const flat = bare(name.replaceAll(" ", ""));
  const inArea = words
    .map((w) => ({ text: bare(w.text), x0: w.x0 / PT, x1: w.x1 / PT, y0: w.y0 / PT }))
    .filter((w) => w.text !== "" && w.x0 >= area.left && w.x0 <= area.right && w.y0 >= area.top && w.y0 <= area.bottom);
  const readFrom = (start) => {
    const lines = [];
    let consumed = 0;
    for (let first = start; first; ) {
      let line = "";
      let previous = first;
      const row = inArea
        .filter((w) => Math.abs(w.y0 - first.y0) < 0.5 && w.x0 >= first.x0 - 0.1)
        .sort((a, b) => a.x0 - b.x0);
      for (const w of row) {
        if (w.x0 - previous.x1 > 2 || !flat.startsWith(w.text, consumed + line.length)) break;
        line += w.text;
        previous = w;
      }
      lines.push({ text: line, right: previous.x1 });
      consumed += line.length;
      const below = inArea.filter((w) => w.y0 > first.y0 + 0.5 && Math.abs(w.x0 - start.x0) < 1);
      const next = below.filter((w) => flat.startsWith(w.text, consumed)).sort((a, b) => a.y0 - b.y0)[0];
      first = consumed < flat.length ? next : null;
    }
    return { lines, consumed };
  };
  // Of the places where a word begins the name, the one from which most of it can be read; none
  // when not even its first word can.
  const best = inArea
    .filter((w) => flat.startsWith(w.text))
    .map(readFrom)
    .sort((a, b) => b.consumed - a.consumed)[0];
  return best && best.consumed >= bare(name.split(" ")[0]).length ? best.lines : [];
}

// Every printed line holds whole blank-separated words of the name, and together they hold it
// all; only a cell that clips its text at `clipAt` (millimetres) may end the last word early.
function assertWholeWords(lines, name, where, clipAt = Infinity) {
  const words = name.split(" ").map(bare);
  const message = `${where}: ${name} prints in lines ${JSON.stringify(lines)}`;
  let next = 0;
  for (const [k, { text, right }] of lines.entries()) {
    let whole = "";
    while (whole.length < text.length && next < words.length) whole += words[next++];
    const clipped = k === lines.length - 1 && next === words.length && right >= clipAt - 1.5 && whole.startsWith(text);
    assert.ok(whole === text || clipped, message);
  }
  assert.equal(next, words.length, message);
}

// The straight line through points [x, y] that lies nearest to them all: its slope and where
// each point lies off it.
function fitLine(points) {
  const n = points.length;
  const mx = points.reduce((s, [x]) => s + x, 0) / n;
  const my = points.reduce((s, [, y]) => s + y, 0) / n;
  const slope =
    points.reduce((s, [x, y]) => s + (x - mx) * (y - my), 0) / points.reduce((s, [x]) => s + (x - mx) ** 2, 0);
  return { slope, offsets: points.map(([x, y]) => y - (my + slope * (x - mx))) };
}

test("the desktop program ran every print to its end", () => {
  assert.equal(run.code, 0, run.stderr);
  assert.doesNotMatch(run.stderr, /drive-prints: /);
});

test("score cards print on A4 landscape, a whole sheet a page, rows at their height, names broken at blanks", () => {
  // The sheet lies 6 mm from the paper's top left corner: its table starts below the 15 mm
  // header, the body below the 9 mm head row, and the footer band 17 mm above the sheet's foot.
  // WebKitGTK paints borders on whole CSS pixels (0.26 mm) of the page: each rule lies within
  // half a pixel of its place, and the rows are their height on average.
  const MARGIN = 6;
  const TABLE_TOP = MARGIN + 15;
  const FOOTER_TOP = MARGIN + 198 - 17;
  // The name cell, and the right edge of its content, where a word too long for it is cut.
  const NAME_COLUMN = { left: MARGIN + 7, right: MARGIN + 39 };
  const NAME_CLIP = NAME_COLUMN.right - 1;
  const CSS_PX = 25.4 / 96;
  const cases = [
    { type: "บุคคล", rows: [5, 12, 16, 5] },
    { type: "คู่ผสม", rows: [4, 16] },
  ];
  const namesSeen = new Set();
  for (const { type, rows } of cases) {
    const pdf = readPrint(`ใบบันทึกคะแนน ${type}`);
    const pages = pdfPages(pdf);
    const sheets = rows.flatMap((n) => [n, n]);
    assert.equal(pages.length, sheets.length, `${type}: ${pages.length} pages for ${sheets.length} sheets`);
    // Rules crossing the number column just right of its left border, where no digit prints.
    const rules = rulesAlong(pdf, MARGIN + 0.5, pages.length);
    for (const [n, page] of pages.entries()) {
      const where = `${type} page ${n + 1}`;
      assert.ok(
        Math.abs(page.width - 297 * PT) < 1 && Math.abs(page.height - 210 * PT) < 1,
        `${where}: ${page.width} × ${page.height}`,
      );
      const count = sheets[n];
      const height = Math.min(32.5, 153 / count);
      // The table's top rule, the rule under the head row, and one under each body row.
      const middles = rules[n].filter(([top]) => top > TABLE_TOP - 1 && top < FOOTER_TOP).map(([t, b]) => (t + b) / 2);
      const context = `${where}: rules at ${JSON.stringify(middles.map((m) => +m.toFixed(3)))}`;
      assert.equal(middles.length, count + 2, context);
      assert.ok(Math.abs(middles[0] - TABLE_TOP) <= CSS_PX, context);
      assert.ok(Math.abs(middles[1] - middles[0] - 9) <= CSS_PX, context);
      const body = fitLine(middles.slice(1).map((m, r) => [r, m]));
      const average = `rows of ${body.slope.toFixed(3)} mm, not ${height}: ${context}`;
      assert.ok(Math.abs(body.slope - height) <= 0.05, average);
      for (const offset of body.offsets) assert.ok(Math.abs(offset) <= CSS_PX / 2 + 0.03, `${offset}: ${context}`);
      assert.ok(middles.at(-1) <= FOOTER_TOP - 4 + CSS_PX, context);

      const area = { ...NAME_COLUMN, top: middles[1], bottom: middles.at(-1) };
      for (const name of SPLIT_NAMES) {
        const lines = printedLines(page, name, area);
        if (lines.length === 0) continue;
        assertWholeWords(lines, name, where, NAME_CLIP);
        namesSeen.add(name);
      }
    }
  }
  assert.deepEqual([...namesSeen].sort(), [...SPLIT_NAMES].sort());
});

test("the sign-in sheet and the athlete list stay portrait, groups whole, names broken at blanks", () => {
  const portrait = (pages, what) => {
    assert.ok(pages.length > 0, what);
    for (const { width, height } of pages) {
      assert.ok(Math.abs(width - 210 * PT) < 1 && Math.abs(height - 297 * PT) < 1, `${what}: ${width} × ${height}`);
    }
  };
  const signIn = pdfPages(readPrint("ใบลงทะเบียนผู้มาแข่งขัน จัดกลุ่มแข่ง"));
  portrait(signIn, "sign-in sheet");
  // The men fill two pages, the women start the third.
  assert.deepEqual(
    signIn.map((p) => p.words.some((w) => w.text === "หญิง")),
    [false, false, true],
  );
  // No group is split between two pages: the places of each page (column "ที่") run 1, 2, ...
  // group by group, so a page starts with a group's first row.
  const nameHead = signIn[0].words.find((w) => w.text === "สกุล");
  const placeHead = signIn[0].words.find((w) => bare(w.text) === "ท" && Math.abs(w.y0 - nameHead.y0) < 1);
  const middle = (w) => (w.x0 + w.x1) / 2;
  for (const [n, page] of signIn.entries()) {
    const places = page.words
      .filter((w) => /^\d+$/.test(w.text) && Math.abs(middle(w) - middle(placeHead)) < 10 && w.y0 > (n === 0 ? nameHead.y1 : 0))
      .sort((a, b) => a.y0 - b.y0)
      .map((w) => Number(w.text));
    const where = `sign-in sheet page ${n + 1}: places ${JSON.stringify(places)}`;
    assert.ok(places.length > 0, where);
    places.forEach((place, k) => assert.ok(place === 1 || place === places[k - 1] + 1, where));
  }

  const everywhere = { left: 0, right: 210, top: 0, bottom: 297 };
  for (const name of SPLIT_NAMES) {
    const lines = signIn.map((page) => printedLines(page, name, everywhere)).find((l) => l.length > 0) ?? [];
    assertWholeWords(lines, name, "the sign-in sheet");
  }

  // The export menu's print names the day too.
  portrait(pdfPages(readPrint("รายชื่อนักกีฬา บุคคล")), "athlete list");
});

test("no row of the athlete list is split between two pages", () => {
  assertRowsWhole(readPrint("รายชื่อนักกีฬา บุคคล"), 35, "all athletes");
  assertRowsWhole(readPrint("รายชื่อนักกีฬา บุคคล ชาย"), 33, "the men");
});
