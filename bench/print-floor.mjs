// The print bench's floor (bench/prints-desktop.mjs): plain HTML of what a print holds, the same
// rows and columns, for a bare WebKitGTK window to print (bench/bare_print.cpp). None of the
// program's markup, styles or scripts: a table per page with its head repeated, in the theme's
// Thai font; for the score cards, a landscape sheet per card with a plain table of its players
// and gates, each gate's ten numbered stroke boxes and total box drawn as one image that every
// gate cell shares (drawn by the engine once, then placed).
import { pathToFileURL } from "node:url";
import { join } from "node:path";

const FONTS = join(import.meta.dirname, "../web/node_modules/@fontsource/sarabun/files");

const escape = (text) => String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);

/** The theme's Thai family, its two weights, from the files the program bundles. */
const fontFaces = () =>
  ["thai", "latin"]
    .flatMap((subset) =>
      [400, 700].map(
        (weight) =>
          `@font-face { font-family: "Sarabun"; font-weight: ${weight}; font-display: block; ` +
          `src: url("${pathToFileURL(join(FONTS, `sarabun-${subset}-${weight}-normal.woff2`))}") format("woff2"); ` +
          `unicode-range: ${subset === "thai" ? "U+0E01-0E5B, U+200C-200D, U+25CC" : "U+0000-00FF, U+2000-206F"}; }`,
      ),
    )
    .join("\n");

const page = (layout, style, body) =>
  `<!doctype html><html><head><meta charset="utf-8"><style>
${fontFaces()}
@page { size: A4 ${layout.orientation}; margin: ${layout.margin}mm; }
body { margin: 0; font-family: "Sarabun", sans-serif; }
${style}
</style></head><body>${body}</body></html>`;

const cells = (row, tag) =>
  row.map(({ text, colSpan = 1, rowSpan = 1 }) => {
    const spans = `${colSpan > 1 ? ` colspan="${colSpan}"` : ""}${rowSpan > 1 ? ` rowspan="${rowSpan}"` : ""}`;
    return `<${tag}${spans}>${escape(text)}</${tag}>`;
  });

/**
 * Tables: `content.tables`, each {head: rows, body: rows, fontPx} (a row a list of cells {text,
 * colSpan, rowSpan}), printed in `pages` pages: the rows shared evenly by the pages, each page a
 * table of its own with the head.
 */
function tablesHtml(content, pages, layout) {
  const rows = content.tables.reduce((sum, table) => sum + table.body.length, 0);
  const perPage = Math.max(1, Math.ceil(rows / Math.max(1, pages)));
  const parts = [];
  for (const table of content.tables) {
    const head = table.head.map((row) => `<tr>${cells(row, "th").join("")}</tr>`).join("");
    for (let i = 0; i < table.body.length; i += perPage) {
      const body = table.body
        .slice(i, i + perPage)
        .map((row) => `<tr>${cells(row, "td").join("")}</tr>`)
        .join("");
      parts.push(`<table style="font-size: ${table.fontPx}px"><thead>${head}</thead><tbody>${body}</tbody></table>`);
    }
  }
  const style = `table { width: 100%; border-collapse: collapse; break-after: page; }
table:last-child { break-after: auto; }
th, td { border: 1px solid #999; padding: 2px 4px; text-align: left; }`;
  return page(layout, style, parts.join("\n"));
}

/** One gate's ten numbered stroke boxes (three rows of four, the last two its shaded total), as an image. */
function strokeBoxes() {
  const boxes = [];
  for (let k = 0; k < 12; k++) {
    const [x, y] = [(k % 4) * 10, Math.floor(k / 4) * 10];
    if (k < 10) boxes.push(`<rect x='${x}' y='${y}' width='10' height='10'/><text x='${x + 5}' y='${y + 7.5}'>${k + 1}</text>`);
  }
  boxes.push(`<rect x='20' y='20' width='20' height='10' fill='%23f1f5f9'/>`);
  const svg =
    `<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 30' preserveAspectRatio='none'>` +
    `<g fill='none' stroke='%23555' stroke-width='0.5' font-size='7' text-anchor='middle' font-family='sans-serif'>` +
    `${boxes.join("")}</g></svg>`;
  return `url("data:image/svg+xml,${svg.replace(/</g, "%3C").replace(/>/g, "%3E")}")`;
}

/**
 * Score cards: `content.sheets`, each {title, gates, totals, rows: [names]}: a landscape sheet of
 * its own each, a plain table of the players and their gates.
 */
function sheetsHtml(content, layout) {
  const sheets = content.sheets.map(({ title, gates, totals, rows }) => {
    const gateHeads = Array.from({ length: gates }, (_, i) => `<th>เกท ${i + 1}</th>`).join("");
    const totalHeads = Array.from({ length: totals }, () => "<th>รวม</th>").join("");
    const body = rows
      .map((names, i) => {
        const gateCells = "<td class=g></td>".repeat(gates);
        return `<tr><td>${i + 1}</td><td>${names.map(escape).join("<br>")}</td>${gateCells}${"<td></td>".repeat(totals)}</tr>`;
      })
      .join("");
    return `<section><h1>${escape(title)}</h1><table><thead><tr><th>No.</th><th>ชื่อผู้เล่น</th>${gateHeads}${totalHeads}</tr></thead><tbody>${body}</tbody></table></section>`;
  });
  // The engine fits a little less than the page's area on a page here (185 of 198 mm): with room
  // to spare, each sheet is a page.
  const style = `section { height: ${0.9 * (210 - 2 * layout.margin)}mm; overflow: hidden; }
section + section { break-before: page; }
h1 { font-size: 4.4mm; text-align: center; margin: 0 0 8mm; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; font-size: 3.6mm; }
th, td { border: 0.35mm solid #111; padding: 0; }
th:nth-child(1) { width: 7mm; } th:nth-child(2) { width: 32mm; }
tbody tr { height: 20mm; }
td.g { background: ${strokeBoxes()} bottom / 100% 60% no-repeat; }`;
  return page(layout, style, sheets.join("\n"));
}

/** The floor's HTML of a print's content (as the bench's driver read it), to print in `pages` pages. */
export function floorHtml(content, pages, layout) {
  return content.sheets ? sheetsHtml(content, layout) : tablesHtml(content, pages, layout);
}
