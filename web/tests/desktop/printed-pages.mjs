// Reading the desktop program's PDFs back: the rules drawn across a page, the text without
// Thai marks, and the rows of a printed athlete list page by page.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pdfPages } from "../browser/print-fixture.mjs";

export const PT = 72 / 25.4; // points per millimetre
const DPI = 1200;
const PX = DPI / 25.4; // pixels per millimetre

// The horizontal rules that cross the vertical line `xMm` of each page, as [top, bottom] in
// millimetres from the top of the paper, read from a 1200 dpi rendering of that line alone:
// runs of pixels darker than `darkerThan` (0 black, 255 white).
export function rulesAlong(pdf, xMm, pageCount, darkerThan = 128) {
  const work = mkdtempSync(join(tmpdir(), "tallyrook-rules-"));
  try {
    return rulesIn(work, pdf, xMm, pageCount, darkerThan);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

function rulesIn(work, pdf, xMm, pageCount, darkerThan) {
  const file = join(work, "rules.pdf");
  writeFileSync(file, pdf);
  const prefix = join(work, "rules");
  const x = Math.round(xMm * PX);
  const crop = ["-x", String(x), "-y", "0", "-W", "1", "-H", "99999"];
  execFileSync("pdftoppm", ["-r", String(DPI), "-gray", ...crop, file, prefix]);
  const pages = [];
  for (let n = 1; n <= pageCount; n++) {
    const pgm = readFileSync(`${prefix}-${String(n).padStart(String(pageCount).length, "0")}.pgm`);
    // P5 <width> <height> <max> and the bytes, one per pixel of the one-pixel column.
    const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pgm.toString("latin1", 0, 40));
    const pixels = pgm.subarray(header[0].length);
    const rules = [];
    let start = -1;
    for (let y = 0; y <= pixels.length; y++) {
      const dark = y < pixels.length && pixels[y] < darkerThan;
      if (dark && start < 0) start = y;
      if (!dark && start >= 0) {
        rules.push([start / PX, y / PX]);
        start = -1;
      }
    }
    pages.push(rules);
  }
  return pages;
}

// Thai vowel and tone marks above and below the line. pdftotext hands WebKitGTK's marks out
// as words of their own, ordered by where they sit, so text is compared without them.
const MARKS = /[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]/g;
export const bare = (text) => text.replace(MARKS, "");

// A printed athlete list's rows as the rules of its signature column part them, page by page:
// every page carries the head row, each band between two rules (or from the head row to the
// first rule) holds the number of exactly one row, and nothing lies below a page's last rule.
// A row torn at a page break leaves words of it below the last rule of one page, or a band
// without its number, or with two, on the next.
export function assertRowsWhole(pdf, rowCount, what) {
  const pages = pdfPages(pdf);
  assert.ok(pages.length > 1, `${what}: no page break in the list`);
  const heads = pages.map((page) => page.words.find((w) => bare(w.text).startsWith("ลงช")));
  heads.forEach((head, n) => assert.ok(head, `${what} page ${n + 1}: no head row`));
  const signature = heads[0];
  // The number column starts the head row.
  const numberX = Math.min(...pages[0].words.filter((w) => Math.abs(w.y0 - signature.y0) < 1).map((w) => w.x0));
  // The signature lines (#9ca3af), lighter than text but darker than the other rules.
  const rules = rulesAlong(pdf, (signature.x0 + 3) / PT, pages.length, 200);
  const numbers = [];
  for (const [n, page] of pages.entries()) {
    const where = `${what} page ${n + 1}`;
    // The list starts below its head row.
    let top = heads[n].y1 / PT;
    const bottoms = rules[n].map(([, bottom]) => bottom).filter((bottom) => bottom > top);
    assert.ok(bottoms.length > 0, `${where}: no signature lines`);
    const below = page.words.filter((w) => w.y0 / PT > bottoms.at(-1)).map((w) => w.text);
    assert.deepEqual(below, [], `${where}: words below the last row`);
    const rowNumbers = page.words.filter((w) => Math.abs(w.x0 - numberX) < 1 && /^\d+$/.test(w.text));
    for (const bottom of bottoms) {
      const band = rowNumbers.filter((w) => (w.y0 + w.y1) / 2 / PT > top && (w.y0 + w.y1) / 2 / PT < bottom);
      const numbered = band.map((w) => w.text);
      assert.equal(numbered.length, 1, `${where}: rows ${JSON.stringify(numbered)} between ${top.toFixed(1)} and ${bottom.toFixed(1)} mm`);
      numbers.push(Number(numbered[0]));
      top = bottom;
    }
  }
  assert.deepEqual(numbers, Array.from({ length: rowCount }, (_, i) => i + 1), what);
}

