// The prints of the grouping and registration pages, measured as they go to paper: laid out in
// print media (sizes in millimetres at 96 px to the inch) and printed to PDF, whose words are
// read back with pdftotext. Score-card rows keep their exact height whatever their number,
// names break only at their blanks, and every print keeps its columns, and its text, inside the
// page. PDFs are kept in web/test-results/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";
import { LONG_NAME, PAIR, SINGLE, SPLIT_NAMES, pdfPages, seedPrintTournament } from "./print-fixture.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

const MM = 96 / 25.4;

let session;
let page;
let tournamentId;

before(async () => {
  session = await openSession();
  page = await session.newPage("/");
  await page.addInitScript(pageHelpers);
  tournamentId = await seedPrintTournament(session.invoke);
});
after(async () => {
  await session?.close();
});

// Measuring in the page; added to every document the page opens.
function pageHelpers() {
  // The text of each line an element shows, top to bottom, by where its characters sit.
  window.printedLines = (element) => {
    const lines = new Map();
    const graphemes = new Intl.Segmenter("th", { granularity: "grapheme" });
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text; text = walker.nextNode()) {
      for (const { segment, index } of graphemes.segment(text.data)) {
        const range = document.createRange();
        range.setStart(text, index);
        range.setEnd(text, index + segment.length);
        const rect = range.getClientRects()[0];
        if (!rect) continue;
        const line = Math.round(rect.bottom);
        lines.set(line, (lines.get(line) ?? "") + segment);
      }
    }
    return [...lines.entries()].sort(([a], [b]) => a - b).map(([, line]) => line.trim());
  };
  // The innermost element showing exactly this text.
  window.elementShowing = (root, text) =>
    [...root.querySelectorAll("*")].filter((e) => e.textContent === text).pop() ?? null;
}

// Prints the page to PDF (kept as `file`) and checks that every word lies inside the page less
// its margin: a column pushed off the paper, or ink of the next page's first line printed at
// the foot of this one, would not.
async function printToPdf(file, { landscape, marginMm }) {
  const pdf = await page.pdf({ path: join(artefacts, file), preferCSSPageSize: true, printBackground: true });
  const pages = pdfPages(pdf);
  const margin = marginMm * (72 / 25.4);
  const slack = 1.5; // points: the last glyph's side bearing
  for (const [n, { width, height, words }] of pages.entries()) {
    assert.equal(width > height, landscape, `${file} page ${n + 1}: ${width} × ${height}`);
    for (const w of words) {
      const inside =
        w.x0 >= margin - slack && w.x1 <= width - margin + slack && w.y0 >= margin - slack && w.y1 <= height - margin + slack;
      assert.ok(inside, `${file} page ${n + 1}: "${w.text}" at ${JSON.stringify(w)} lies outside the printable area`);
    }
  }
  return pages;
}

// Opens a page of the tournament afresh, in screen media.
async function open(path, heading) {
  await page.emulateMedia({ media: null });
  await session.selectTournament(page, tournamentId, path);
  await page.getByRole("heading", { name: heading }).waitFor();
}

// Opens a print mode of the grouping page with the print dialog stood in for: the print lasts, its
// sheets drawn, until printed().
async function startPrint(button) {
  await page.evaluate(() => {
    window.__TALLYROOK_TEST_PRINT__ = () => {
      window.__printed = true;
      return new Promise((resolve) => (window.__endPrint = resolve));
    };
  });
  await page.getByRole("button", { name: button }).click();
  await page.waitForFunction(() => window.__printed === true);
  await page.evaluate(() => delete window.__printed);
}

// The print dialog closes: the page takes its sheets away.
async function printed() {
  await page.evaluate(() => {
    window.__endPrint?.();
    delete window.__TALLYROOK_TEST_PRINT__;
  });
  await page.locator("[data-print-mode]").waitFor({ state: "detached" });
  await page.emulateMedia({ media: null });
}

// Each sheet's body rows and where its table ends, with the printed lines of the names it shows.
const measureSheets = (names) =>
  page.evaluate(
    ([names, mm]) =>
      [...document.querySelectorAll("[data-score-card-sheet]")].map((sheet) => {
        const box = sheet.getBoundingClientRect();
        const top = box.top;
        const shown = names.filter((name) => sheet.textContent.includes(name));
        return {
          size: [box.width / mm, box.height / mm],
          rows: [...sheet.querySelectorAll("tbody tr")].map((tr) => tr.getBoundingClientRect().height / mm),
          tableBottom: (sheet.querySelector("table").getBoundingClientRect().bottom - top) / mm,
          footerTop: (sheet.querySelector("footer").getBoundingClientRect().top - top) / mm,
          names: shown.map((name) => [name, window.printedLines(window.elementShowing(sheet, name))]),
        };
      }),
    [names, MM],
  );

test("score cards: every body row is exactly its height, the table ends above the footer, names break at blanks", async () => {
  const cases = [
    { tab: /^จัดกลุ่มแข่ง/, rows: [5, 12, 16, 5], file: "prints-score-cards.pdf" },
    { tab: /^จัดคู่ผสม/, rows: [4, 16], file: "prints-score-cards-pairs.pdf" },
  ];
  const namesSeen = [];
  await open("/groups", "จัดกลุ่ม");
  for (const { tab, rows, file } of cases) {
    await page.getByRole("button", { name: tab }).click();
    await startPrint("🖨️ ใบบันทึกคะแนน");
    await page.emulateMedia({ media: "print" });
    const sheets = await measureSheets(SPLIT_NAMES);
    // Two sheets per group, one per course.
    assert.deepEqual(
      sheets.map((s) => s.rows.length),
      rows.flatMap((n) => [n, n]),
    );
    for (const sheet of sheets) {
      const height = Math.min(32.5, 153 / sheet.rows.length);
      const context = JSON.stringify({ ...sheet, names: undefined });
      assert.ok(Math.abs(sheet.size[0] - 285) < 0.05 && Math.abs(sheet.size[1] - 198) < 0.05, context);
      for (const row of sheet.rows) assert.ok(Math.abs(row - height) <= 0.05, `row of ${row} mm, not ${height}: ${context}`);
      // 15 + 9 + rows × height never exceeds 198 − 17 − 4; the table's outer border adds its half.
      assert.ok(sheet.tableBottom <= 177 + 0.35, context);
      assert.ok(Math.abs(sheet.footerTop - 181) < 0.05, context);
      for (const [name, lines] of sheet.names) {
        assert.deepEqual(lines, name.split(" "), `${name} prints as ${JSON.stringify(lines)}`);
        namesSeen.push(name);
      }
    }
    const pages = await printToPdf(file, { landscape: true, marginMm: 6 });
    assert.equal(pages.length, rows.length * 2);
    await printed();
  }
  assert.deepEqual([...new Set(namesSeen)].sort(), [...SPLIT_NAMES].sort());
});

// Runs `measure` in the page laid out for print on the width of an A4 portrait page less its
// 12 mm margins.
async function atPortraitWidth(measure, arg) {
  await page.emulateMedia({ media: "print" });
  const viewport = page.viewportSize();
  await page.setViewportSize({ width: Math.round(186 * MM), height: viewport.height });
  try {
    return await page.evaluate(measure, arg);
  } finally {
    await page.setViewportSize(viewport);
  }
}

// Every table cell that shows, with its extent in millimetres from the left edge of the page area.
function shownCells(mm) {
  return [...document.querySelectorAll("th, td")]
    .filter((cell) => cell.getClientRects().length > 0)
    .map((cell) => {
      const r = cell.getBoundingClientRect();
      return { text: cell.textContent, left: r.left / mm, right: r.right / mm };
    });
}

function assertWithinPortraitWidth(cells, what) {
  assert.ok(cells.length > 0, what);
  const outside = cells.filter((c) => c.left < -0.1 || c.right > 186 + 0.1);
  assert.deepEqual(outside, [], `${what}: cells outside the page`);
}

// The printed lines of each of the names as `scope` shows them.
const linesOfNames = (scope) =>
  atPortraitWidth(
    ([names, scope]) => names.map((name) => window.printedLines(window.elementShowing(document.querySelector(scope), name))),
    [SPLIT_NAMES, scope],
  );

test("the sign-in sheet and the group lists keep every column on the page and start each side on a clean page", async () => {
  await open("/groups", "จัดกลุ่ม");
  await page.getByRole("button", { name: /^จัดกลุ่มแข่ง/ }).click();
  // The lists arrive one by one: print only once the athletes' names are in the groups.
  await page.getByText(LONG_NAME).first().waitFor();
  await startPrint("🖨️ ใบลงทะเบียนผู้มาแข่งขัน");
  const cells = await atPortraitWidth(shownCells, MM);
  assertWithinPortraitWidth(cells, "sign-in sheet");
  // The long name stays in its cell, left of the signature column of its side.
  const long = cells.find((c) => c.text === LONG_NAME);
  const signature = cells.filter((c) => c.text === "ลายมือชื่อ").pop();
  assert.ok(long.right <= signature.left + 0.1, JSON.stringify({ long, signature }));
  assert.deepEqual(await linesOfNames("[data-print-mode]"), SPLIT_NAMES.map((name) => [name]));
  // The men fill two pages; the women start the third.
  const pages = await printToPdf("prints-sign-in.pdf", { landscape: false, marginMm: 12 });
  assert.deepEqual(
    pages.map((p) => p.words.some((w) => w.text === "หญิง")),
    [false, false, true],
  );
  await printed();

  // Out of any print mode the page prints its group lists, the women again from a new page. They
  // are drawn when the print starts, as the print dialog tells the page.
  await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
  assertWithinPortraitWidth(await atPortraitWidth(shownCells, MM), "group lists");
  assert.equal((await printToPdf("prints-group-lists.pdf", { landscape: false, marginMm: 12 })).length, 3);
  await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
  await page.emulateMedia({ media: null });
});

test("the athlete list prints its names whole in columns that fit their content", async () => {
  await open("/register", "ลงทะเบียนนักกีฬา");
  await page.getByText(`นักกีฬาที่ลง ${SINGLE} (35)`).waitFor();
  // The list draws what only paper shows when the print starts, as the print dialog tells the page.
  await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
  assertWithinPortraitWidth(await atPortraitWidth(shownCells, MM), "athlete list");
  // A line may hold several words, but only whole ones.
  for (const [k, lines] of (await linesOfNames("main tbody")).entries()) {
    assert.deepEqual(lines.join(" ").split(" "), SPLIT_NAMES[k].split(" "), JSON.stringify(lines));
  }
  assert.equal((await printToPdf("prints-athletes.pdf", { landscape: false, marginMm: 12 })).length, 2);
  await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
  await page.emulateMedia({ media: null });

  // The pair tab: the pair list, then the athlete list from the next page on.
  await page.getByRole("button", { name: /^แบบคู่/ }).click();
  await page.getByText(`นักกีฬาที่ลง ${PAIR} (38)`).waitFor();
  await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
  assertWithinPortraitWidth(await atPortraitWidth(shownCells, MM), "pairs and their athletes");
  assert.equal((await printToPdf("prints-pairs.pdf", { landscape: false, marginMm: 12 })).length, 3);
  await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
  await page.emulateMedia({ media: null });
});
