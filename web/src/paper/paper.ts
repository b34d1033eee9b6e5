// A page laid out for paper before it prints. WebKitGTK, the desktop program's engine, repeats
// no table head on later pages and moves a table row or row group that meets a page break only
// partly, so the print cuts its tables into pages itself, the same way in every engine:
//   1. every row of every long list is drawn (every-row.ts);
//   2. the page is laid out on screen as it prints (paper mode, see paper-mode.ts):
//      the print style applies and the page is as wide as the paper's printed area, so that
//      the engine prints it at its size in millimetres;
//   3. every table is measured there, and one that does not fit where it stands is cut into
//      parts that each fit a page (page-cuts.ts), each part a copy of the table with its head
//      and the columns' measured widths, starting a new page; the page's own table (React's)
//      is hidden meanwhile;
//   4. after the print, all of it is undone.
//
// What a page does to take part: nothing for a table's rows. Rows that must stay on one page
// together go into a row group (tbody) kept whole with `break-inside: avoid` (the class
// break-inside-avoid), or under a cell that spans them (rowSpan); a block that must not be cut
// at all (a table with its heading) carries `break-inside: avoid` itself. A block printed as a
// page of its own (a score card sheet) carries `data-print-sheet`: the tables in it are left
// alone, and a print of such blocks and no other table is not laid out first.

import { PAPER_ATTRIBUTE, pageArea, type PageLayout } from "./page-layout";
import { drawEveryRow } from "./every-row";
import { cutTable, placeWholeBlock, type TableCuts, type TableMeasures } from "./page-cuts";

/** The attribute of a block that prints as a page of its own. */
export const PRINT_SHEET = "data-print-sheet";

const PX_PER_MM = 96 / 25.4;
const PAPER_WIDTH = "--paper-width";
/**
 * Room left free at the foot of each page for what paper mode and the print lay out apart
 * (lines of text moved at a page break above a table, whole pixels): about a line of a list.
 */
const FOOT_SLACK_PX = 16;

type Cell = HTMLTableCellElement;

const shown = (element: Element) => element.getClientRects().length > 0;

/**
 * Lays the page out for paper as `layout` says (the general print page without one) and
 * answers the function that puts it back as it was.
 */
export async function layOutForPaper(layout?: PageLayout): Promise<() => void> {
  const releaseRows = drawEveryRow();
  const tables = [...document.querySelectorAll("table")].filter(
    (table) => !table.parentElement?.closest("table") && !table.closest(`[${PRINT_SHEET}]`),
  );
  // Sheets alone are not laid out on screen first: each is a page of fixed size already.
  if (tables.length === 0 && document.querySelector(`[${PRINT_SHEET}]`)) return releaseRows;

  const root = document.documentElement;
  const scroller = document.querySelector("main");
  const scrolled = scroller?.scrollTop ?? 0;
  const area = pageArea(layout);
  root.setAttribute(PAPER_ATTRIBUTE, "");
  root.style.setProperty(PAPER_WIDTH, `${area.width}mm`);
  let undoCuts = () => {};
  try {
    await document.fonts.ready;
    undoCuts = cutIntoPages(tables, area.height * PX_PER_MM);
  } catch {
    // A table that cannot be measured prints as it is.
  }
  return () => {
    undoCuts();
    root.removeAttribute(PAPER_ATTRIBUTE);
    root.style.removeProperty(PAPER_WIDTH);
    if (scroller) scroller.scrollTop = scrolled;
    releaseRows();
    undoCuts = () => {};
  };
}

/** Where the page's layout begins, against which every place on paper is measured. */
const documentTop = () => document.documentElement.getBoundingClientRect().top;

interface Plan {
  table: HTMLTableElement;
  measured: MeasuredTable;
  cuts: TableCuts;
}

/** Starts `element` on a new page until the function it answers is called. */
function startPageAt(element: HTMLElement): () => void {
  const { breakBefore, pageBreakBefore } = element.style;
  element.style.breakBefore = "page";
  element.style.pageBreakBefore = "always";
  return () => {
    element.style.breakBefore = breakBefore;
    element.style.pageBreakBefore = pageBreakBefore;
  };
}

/**
 * Cuts the tables (in page order) that do not fit where they stand, all measured in one layout
 * before anything changes; answers the function that undoes it.
 */
function cutIntoPages(tables: HTMLTableElement[], pageHeight: number): () => void {
  const top = documentTop();
  const page = pageHeight - FOOT_SLACK_PX;
  const plans: Plan[] = [];
  const moved: HTMLElement[] = [];
  // Where the page begins on which the content being looked at prints.
  let pageStart = 0;
  let previous: Element | null = null;
  for (const table of tables.filter(shown)) {
    const box = table.getBoundingClientRect();
    const tableTop = box.top - top;
    pageStart = Math.max(pageStart, forcedPageStart(table, previous, top));
    previous = table;

    // A block kept whole around the table starts a page when it does not fit (and fits a page),
    // also when only its heading stands on the page before the table's.
    const whole = wholeBlockAround(table);
    const block = whole && marginBox(whole, top);
    if (whole && block && block.bottom - block.top <= page) {
      const placed = placeWholeBlock(block, pageStart, pageHeight, page);
      if (placed.newPage) moved.push(whole);
      pageStart = placed.pageStart;
      continue;
    }
    while (tableTop - pageStart >= pageHeight) pageStart += pageHeight;

    const measured = measureTable(table, box.top);
    if (!measured) continue;
    const cuts = cutTable(measured.measures, { first: pageStart + page - tableTop, page });
    if (!cuts.newPage && cuts.cuts.length === 0) continue;
    plans.push({ table, measured, cuts });
    // The last part starts a page: what follows the table comes right after it.
    pageStart = box.bottom - top - cuts.lastHeight;
  }
  // Each change is recorded as it is made, so that a failure half way puts back what was done.
  const undos: (() => void)[] = [];
  const undo = () => undos.splice(0).forEach((undoOne) => undoOne());
  try {
    for (const plan of plans) undos.push(printInParts(plan));
    for (const block of moved) undos.push(startPageAt(block));
  } catch (failure) {
    undo();
    throw failure;
  }
  return undo;
}

/** An element's margin box, from the top of the page's layout. */
function marginBox(element: Element, top: number): { top: number; bottom: number } {
  const box = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  return { top: box.top - top - parseFloat(style.marginTop), bottom: box.bottom - top + parseFloat(style.marginBottom) };
}

const FORCED = new Set(["page", "left", "right", "recto", "verso", "always"]);
const breaksBefore = (style: CSSStyleDeclaration) => FORCED.has(style.breakBefore) || FORCED.has(style.pageBreakBefore);
const breaksAfter = (style: CSSStyleDeclaration) => FORCED.has(style.breakAfter) || FORCED.has(style.pageBreakAfter);
const keptWhole = (element: Element) => {
  const style = getComputedStyle(element);
  return style.breakInside.startsWith("avoid") || style.pageBreakInside === "avoid";
};

/**
 * The latest place above `table` and below `previous` (the table before it, or none) where a
 * forced page break starts a page: on the table, its ancestors and the elements before them.
 */
function forcedPageStart(table: Element, previous: Element | null, top: number): number {
  let start = -Infinity;
  const after = (element: Element) =>
    previous === null ||
    (!element.contains(previous) && (previous.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0);
  for (let node: Element | null = table; node && node !== document.body; node = node.parentElement) {
    if (!after(node)) break;
    if (shown(node) && breaksBefore(getComputedStyle(node))) start = Math.max(start, marginBox(node, top).top);
    for (let sibling = node.previousElementSibling; sibling && after(sibling); sibling = sibling.previousElementSibling) {
      if (!shown(sibling)) continue;
      const style = getComputedStyle(sibling);
      const box = marginBox(sibling, top);
      if (breaksAfter(style)) start = Math.max(start, box.bottom);
      if (breaksBefore(style)) start = Math.max(start, box.top);
    }
  }
  return start;
}

/** The nearest block around the table that is kept whole on paper. */
function wholeBlockAround(table: Element): HTMLElement | null {
  for (let node = table.parentElement; node && node !== document.body; node = node.parentElement) {
    if (keptWhole(node)) return node;
  }
  return null;
}

interface SpanningCell {
  cell: Cell;
  /** The body rows it covers: from `first` to before `end`. */
  first: number;
  end: number;
  column: number;
}

interface MeasuredTable {
  measures: TableMeasures;
  /** The body rows shown, in page order (tfoot last). */
  rows: HTMLTableRowElement[];
  /** The cells of the body rows that span more than one row. */
  spanning: SpanningCell[];
  /** Each shown cell's column. */
  columns: Map<Cell, number>;
  /** The columns' widths in pixels; null when not every column could be measured. */
  widths: number[] | null;
}

/** A table's rows as they lie on paper, their blocks, its head and foot, and its columns. */
function measureTable(table: HTMLTableElement, tableTop: number): MeasuredTable | null {
  const sections = [...table.tBodies, ...(table.tFoot ? [table.tFoot] : [])];
  const tableWhole = keptWhole(table);
  const rows: HTMLTableRowElement[] = [];
  const blockStarts: boolean[] = [];
  const spanning: SpanningCell[] = [];
  for (const section of sections) {
    const sectionRows = [...section.rows].filter(shown);
    const first = rows.length;
    const whole = sectionRows.length > 0 && keptWhole(section);
    sectionRows.forEach((row, i) => {
      blockStarts.push(rows.length === 0 || (!tableWhole && (!whole || i === 0)));
      rows.push(row);
    });
    // A cell spanning rows (its span ends with its row group) keeps them together.
    sectionRows.forEach((row, i) => {
      for (const cell of row.cells) {
        if (!shown(cell)) continue;
        const end = first + (cell.rowSpan === 0 ? sectionRows.length : Math.min(sectionRows.length, i + cell.rowSpan));
        if (end - (first + i) < 2) continue;
        spanning.push({ cell, first: first + i, end, column: 0 });
        for (let k = first + i + 1; k < end; k++) blockStarts[k] = false;
      }
    });
  }
  if (rows.length === 0) return null;
  const extents = rows.map((row) => {
    const box = row.getBoundingClientRect();
    return { top: box.top - tableTop, bottom: box.bottom - tableTop };
  });
  const tableBottom = table.getBoundingClientRect().bottom - tableTop;
  const { columns, widths } = measureColumns(table);
  for (const span of spanning) span.column = columns.get(span.cell) ?? 0;
  return {
    measures: { head: extents[0].top, foot: tableBottom - extents[extents.length - 1].bottom, rows: extents, blockStarts },
    rows,
    spanning,
    columns,
    widths,
  };
}

/** Each shown cell's column, and the columns' widths from the cells that fill one column each. */
function measureColumns(table: HTMLTableElement): { columns: Map<Cell, number>; widths: number[] | null } {
  const columns = new Map<Cell, number>();
  const edges: number[] = [];
  // Per column, how many more rows a cell above covers.
  const covered: number[] = [];
  for (const row of [...table.rows].filter(shown)) {
    let column = 0;
    for (const cell of row.cells) {
      if (!shown(cell)) continue;
      while ((covered[column] ?? 0) > 0) column++;
      const span = Math.max(1, cell.colSpan);
      const box = cell.getBoundingClientRect();
      columns.set(cell, column);
      edges[column] ??= box.left;
      edges[column + span] ??= box.right;
      for (let c = column; c < column + span; c++) covered[c] = Math.max(1, cell.rowSpan);
      column += span;
    }
    for (let c = 0; c < covered.length; c++) covered[c] = Math.max(0, (covered[c] ?? 0) - 1);
  }
  const widths: number[] = [];
  for (let c = 0; c + 1 < edges.length; c++) {
    if (edges[c] === undefined || edges[c + 1] === undefined) return { columns, widths: null };
    widths.push(edges[c + 1] - edges[c]);
  }
  return { columns, widths: widths.length > 0 ? widths : null };
}

/** Prints the plan's table as its parts; answers the function that puts the table back. */
function printInParts({ table, measured, cuts }: Plan): () => void {
  const starts = [0, ...cuts.cuts];
  const parts = starts.map((from, i) => {
    const to = starts[i + 1] ?? measured.rows.length;
    const part = partOf(table, measured, from, to);
    // Every part but the first starts a page, and the first does when it moves on whole.
    if (i > 0 || cuts.newPage) {
      startPageAt(part);
      part.style.marginTop = "0";
    }
    return part;
  });
  table.after(...parts);
  table.hidden = true;
  return () => {
    for (const part of parts) part.remove();
    table.hidden = false;
  };
}

/** A copy of the table with its head and its body rows from `from` to before `to`. */
function partOf(table: HTMLTableElement, measured: MeasuredTable, from: number, to: number): HTMLTableElement {
  const part = table.cloneNode(false) as HTMLTableElement;
  part.removeAttribute("id");
  if (table.caption) part.append(copyOf(table.caption));
  if (measured.widths) {
    // The columns as they were measured, whatever rows the part holds.
    part.style.setProperty("table-layout", "fixed", "important");
    part.style.setProperty("width", `${measured.widths.reduce((sum, w) => sum + w, 0)}px`, "important");
    const colgroup = document.createElement("colgroup");
    for (const width of measured.widths) {
      const col = document.createElement("col");
      col.style.width = `${width}px`;
      colgroup.append(col);
    }
    part.append(colgroup);
  }
  if (table.tHead) part.append(copyOf(table.tHead));
  let original: Element | null = null;
  let section: HTMLTableSectionElement | null = null;
  for (let index = from; index < to; index++) {
    const row = measured.rows[index];
    if (!section || row.parentElement !== original) {
      original = row.parentElement;
      section = original!.cloneNode(false) as HTMLTableSectionElement;
      part.append(section);
    }
    section.append(rowCopy(measured, index, from, to));
  }
  return part;
}

/**
 * A copy of body row `index` for the part of rows `from` to before `to`: a cell spanning rows
 * ends with the part, and the part's first row takes a copy of each cell that spans into it
 * from the rows before (a team's rank and name on the page where its members go on).
 */
function rowCopy(measured: MeasuredTable, index: number, from: number, to: number): HTMLTableRowElement {
  const row = measured.rows[index];
  const copy = copyOf(row);
  const originals = [...row.cells];
  const copies = [...copy.cells];
  for (const span of measured.spanning) {
    if (span.first === index && span.end > to) copies[originals.indexOf(span.cell)].rowSpan = to - index;
    if (index !== from || span.first >= index || span.end <= index) continue;
    const carried = copyOf(span.cell);
    carried.rowSpan = Math.min(span.end, to) - index;
    const next = originals.findIndex((cell) => (measured.columns.get(cell) ?? -1) > span.column);
    copy.insertBefore(carried, next < 0 ? null : copies[next]);
  }
  return copy;
}

/** A deep copy of an element, with what its form fields show (a copy keeps a select's choice). */
function copyOf<T extends Element>(element: T): T {
  const copy = element.cloneNode(true) as T;
  const fields = element.querySelectorAll("select");
  copy.querySelectorAll("select").forEach((field, i) => (field.value = fields[i].value));
  return copy;
}
