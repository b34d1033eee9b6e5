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
// Sara am comes out as nikhahit and sara aa: compared as sara aa.
export const bare = (text) => text.replace(MARKS, "").replaceAll("\u0E33", "\u0E32");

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


/**
 * The words of a page grouped in lines, top to bottom, each line's text without blanks and Thai
 * marks (pdftotext cuts Thai text into words of its own), and its first word.
 */
export function pageLines(page) {
  const lines = [];
  for (const word of [...page.words].sort((a, b) => a.y0 - b.y0 || a.x0 - b.x0)) {
    const line = lines.find((l) => Math.abs(l.y - word.y0) < 2);
    if (line) line.words.push(word);
    else lines.push({ y: word.y0, words: [word] });
  }
  return lines.map((l) => ({ y: l.y, first: l.words[0].text, text: bare(l.words.map((w) => w.text).join("")) }));
}

/**
 * A printed team ranking, page by page: every page starts with the head row, holds members, and
 * nothing of a team stands above the page's first team; a team's members stand under its name
 * (a team taller than a page goes on under its name carried to the next), and its summary row
 * under its name with members of it. A team printed on one page is whole there: all its members
 * and its summary. `teams` gives each team's code and its members' codes; `member` matches a
 * member's code.
 */
export function assertTeamBlocks(pdf, teams, member, what) {
  const pages = pdfPages(pdf);
  const codes = new RegExp(teams.map((t) => t.code).join("|"), "g");
  const summary = new RegExp(`(${bare("รวม")}|${bare("คะแนนไม่ครบ")})\\d+คน`);
  const found = new Map(teams.map((t) => [t.code, { members: new Set(), summaries: 0, pages: new Set() }]));
  for (const [n, page] of pages.entries()) {
    const where = `${what} page ${n + 1}`;
    const lines = pageLines(page);
    // The head row (its cells' texts wrap over lines of their own: its first line).
    const head = lines.findIndex((l) => l.text.startsWith(bare("อันดับทีม/จังหวัด")));
    assert.ok(head >= 0, `${where}: no head row`);
    const body = lines.slice(head + 1);
    const named = body.flatMap((l, i) => [...l.text.matchAll(codes)].map(([code]) => ({ code, i })));
    assert.ok(named.length > 0, `${where}: no team`);
    const before = body.slice(0, named[0].i).map((l) => l.text).join("\n");
    assert.doesNotMatch(before, member, `${where}: members before the first team: ${before}`);
    for (const [k, { code, i }] of named.entries()) {
      const block = body.slice(i, named[k + 1]?.i ?? body.length).map((l) => l.text).join("\n");
      const members = [...block.matchAll(new RegExp(member, "g"))].map(([m]) => m);
      const team = teams.find((t) => t.code === code);
      for (const m of members) assert.ok(team.members.includes(m), `${where}: ${m} under ${code}`);
      assert.ok(members.length > 0, `${where}: ${code} without members: ${block}`);
      const seen = found.get(code);
      members.forEach((m) => seen.members.add(m));
      if (summary.test(block)) seen.summaries++;
      seen.pages.add(n);
    }
  }
  for (const { code, members } of teams) {
    const seen = found.get(code);
    assert.deepEqual([...seen.members].sort(), [...members].sort(), `${what}: the members of ${code}`);
    assert.equal(seen.summaries, 1, `${what}: the summary rows of ${code}`);
  }
  return found;
}

/**
 * Printed lists whose rows start with their number (a word of digits first on its line): on
 * every page after the first, the first row stands below a head row (a line that `head` matches)
 * on that page. Answers the numbers of the rows below the first head of each page, page by page.
 */
export function assertHeadsAboveRows(pdf, head, what) {
  return pdfPages(pdf).map((page, n) => {
    const lines = pageLines(page);
    const rows = lines.filter((l) => /^\d+$/.test(l.first));
    const headAt = lines.findIndex((l) => head.test(l.text));
    if (n > 0 && rows.length > 0) {
      assert.ok(headAt >= 0 && lines[headAt].y < rows[0].y, `${what} page ${n + 1}: row ${rows[0].first} without a head row above it`);
    }
    // Above the first head of the first page stands the print's header, not a list.
    return headAt < 0 ? [] : rows.filter((l) => l.y > lines[headAt].y).map((l) => Number(l.first));
  });
}

/**
 * Printed lists whose rows start with their number, each under a heading: every page holds a row
 * (none stands empty, or holds no more than the rule of a row carried over from the page before),
 * and every heading that begins with one of `headings` stands above its list's head row (a line
 * that `head` matches) and a row of the list on its page: not alone at the foot of a page.
 */
export function assertPagesWithRows(pdf, { headings, head }, what) {
  const starts = headings.map((heading) => bare(heading.replaceAll(" ", "")));
  for (const [n, page] of pdfPages(pdf).entries()) {
    const lines = pageLines(page);
    const rows = lines.filter((l) => /^\d+$/.test(l.first));
    assert.ok(rows.length > 0, `${what} page ${n + 1}: no row, ${lines.length} lines of text`);
    for (const heading of lines.filter((l) => starts.some((start) => l.text.startsWith(start)))) {
      const headRow = lines.find((l) => l.y > heading.y && head.test(l.text));
      const row = headRow && rows.find((l) => l.y > headRow.y);
      assert.ok(row, `${what} page ${n + 1}: "${heading.text}" without its list's head and first row below it`);
    }
  }
}
