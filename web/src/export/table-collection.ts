// Reads the tables of the rendered page as sheets, so an export holds exactly what the page
// shows: the rows the user filtered, sorted and tabbed to, and the columns that also print.
//
// Pages steer it with markup only:
// - only tables inside the page's `main` element count;
// - the class `print:hidden` on a table (or on an element around it), a row or a cell leaves it
//   out, as it leaves it out of print;
// - `data-export-title` on a table names its sheet;
// - `data-export-value` on a cell is exported in place of what the cell shows.
import { withEveryRowDrawn } from "../paper/every-row";

/** One exported cell: a number, a text or nothing. */
export type ExportCell = number | string | null;

/** One page table as the toolkit collects it, and the form of a page's extra sheets. */
export interface TableSheet {
  name: string;
  headers: string[];
  rows: ExportCell[][];
}

const PRINT_HIDDEN = "print:hidden";

function isPrintHidden(element: Element): boolean {
  return element.classList.contains(PRINT_HIDDEN);
}

/** What the element shows: its rendered text, or its text content where nothing is rendered. */
function renderedText(element: HTMLElement): string {
  return typeof element.innerText === "string" ? element.innerText : (element.textContent ?? "");
}

// A number as tables show it: an optional minus sign and digits, with commas allowed only as
// thousands separators ("1,234.50"), and an optional decimal part. "1,2" is not a number.
const NUMBER_TEXT = /^-?(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d+)?$/;
// Digits that begin with a zero (phone numbers, codes like 007) stay text.
const LEADING_ZERO = /^0\d/;

/** One table cell as an export value: a number, a text, or null for an empty cell or "-". */
export function readExportCell(cell: HTMLTableCellElement): ExportCell {
  let raw: string;
  const exportValue = cell.getAttribute("data-export-value");
  if (exportValue !== null) {
    raw = exportValue;
  } else {
    const field = cell.querySelector<HTMLInputElement | HTMLSelectElement>("input, select");
    raw = field ? field.value : renderedText(cell);
  }
  const text = raw.replace(/\u00a0/g, " ").trim();
  if (text === "" || text === "-") return null;
  if (NUMBER_TEXT.test(text)) {
    const digits = text.replace(/,/g, "");
    if (!LEADING_ZERO.test(digits)) return Number(digits);
  }
  return text;
}

/** The header texts of one row; a cell spanning n columns is followed by n - 1 empty texts. */
export function readHeaderCells(row: HTMLTableRowElement): string[] {
  const headers: string[] = [];
  for (const cell of Array.from(row.cells)) {
    if (isPrintHidden(cell)) continue;
    const exportValue = cell.getAttribute("data-export-value");
    headers.push((exportValue ?? renderedText(cell)).trim());
    for (let i = 1; i < cell.colSpan; i++) headers.push("");
  }
  return headers;
}

interface CarriedCell {
  /** The output column the cell covers. */
  column: number;
  /** How many further rows it covers. */
  rowsLeft: number;
}

/**
 * The cells of the rows, aligned to the table's columns: a cell spanning rows or columns gives
 * its value once, in its top-left position, and null in every other position it covers. A row
 * marked `print:hidden` gives no output row, but the cells spanning down into it still cover it.
 */
export function readBodyRows(rows: Iterable<HTMLTableRowElement>): ExportCell[][] {
  let carried: CarriedCell[] = [];
  const output: ExportCell[][] = [];
  for (const row of rows) {
    const hidden = isPrintHidden(row);
    const values: ExportCell[] = [];
    const started: CarriedCell[] = [];
    const fillCovered = () => {
      while (carried.some((c) => c.column === values.length && c.rowsLeft > 0)) values.push(null);
    };
    if (!hidden) {
      for (const cell of Array.from(row.cells)) {
        fillCovered();
        if (isPrintHidden(cell)) continue;
        const span = Math.max(cell.colSpan, 1);
        if (cell.rowSpan > 1) {
          for (let i = 0; i < span; i++) started.push({ column: values.length + i, rowsLeft: cell.rowSpan - 1 });
        }
        values.push(readExportCell(cell));
        for (let i = 1; i < span; i++) values.push(null);
      }
      fillCovered();
      output.push(values);
    }
    carried = carried
      .map((c) => ({ column: c.column, rowsLeft: c.rowsLeft - 1 }))
      .concat(started)
      .filter((c) => c.rowsLeft > 0);
  }
  return output;
}

/** A body or footer row that only heads a section or says there is nothing to show. */
function isBannerRow(row: HTMLTableRowElement): boolean {
  return row.cells.length === 1 && row.cells[0].colSpan > 1;
}

function sheetName(table: HTMLTableElement, position: number): string {
  const title = table.getAttribute("data-export-title");
  if (title !== null) return title;
  const heading = table.parentElement?.closest(".bg-white")?.querySelector("h2");
  if (heading) return renderedText(heading).trim();
  return `ตาราง ${position}`;
}

/**
 * Every table inside the page's `main` element that is not hidden in print, in page order, with
 * all its rows: long lists that draw only the rows near the screen draw them all for the reading.
 */
export function collectPageTables(root: ParentNode = document): TableSheet[] {
  return withEveryRowDrawn(() => readPageTables(root));
}

function readPageTables(root: ParentNode): TableSheet[] {
  const main = root.querySelector("main");
  if (!main) return [];
  const tables = Array.from(main.querySelectorAll("table")).filter((table) => !table.closest(".print\\:hidden"));
  return tables.map((table, index) => {
    const headRows = table.tHead ? Array.from(table.tHead.rows).filter((row) => !isPrintHidden(row)) : [];
    const headerRow = headRows[headRows.length - 1];
    const bodyRows = Array.from(table.tBodies).flatMap((body) => Array.from(body.rows));
    const footRows = table.tFoot ? Array.from(table.tFoot.rows) : [];
    return {
      name: sheetName(table, index + 1),
      headers: headerRow ? readHeaderCells(headerRow) : [],
      rows: readBodyRows(bodyRows.concat(footRows).filter((row) => !isBannerRow(row))),
    };
  });
}
