// A printed table as measured on paper, and its parts: copies of the table, each with its head,
// the columns' measured widths and some of its body rows (paper.ts decides which).
import { startPageAt } from "./block-flow";
import { PAPER_CUT_ATTRIBUTE, PAPER_PART_ATTRIBUTE, PAPER_PARTED_ATTRIBUTE } from "./page-layout";
import type { TableCuts, TableMeasures } from "./page-cuts";

type Cell = HTMLTableCellElement;

export const shown = (element: Element) => element.getClientRects().length > 0;

/** Whether the element is kept whole on paper (break-inside: avoid). */
export const keptWhole = (element: Element) => {
  const style = getComputedStyle(element);
  return style.breakInside.startsWith("avoid") || style.pageBreakInside === "avoid";
};

/**
 * The attribute of a part, or of a row group of a part, copied from a table or row group kept
 * whole: the engine is told to keep nothing inside a part whole (PAPER_CUT_ATTRIBUTE), and a part
 * is read by this instead.
 */
const PART_WHOLE = "data-paper-whole";

const wholeInPart = (element: Element) => element.hasAttribute(PART_WHOLE) || keptWhole(element);

interface SpanningCell {
  cell: Cell;
  /** The body rows it covers: from `first` to before `end`. */
  first: number;
  end: number;
  column: number;
}

export interface MeasuredTable {
  measures: TableMeasures;
  /** Whether the table is kept whole, and its row groups that are. */
  whole: boolean;
  wholeSections: ReadonlySet<Element>;
  /** The body rows shown, in page order (tfoot last). */
  rows: HTMLTableRowElement[];
  /** The cells of the body rows that span more than one row, and those by the row they start in. */
  spanning: SpanningCell[];
  spanningFrom: ReadonlyMap<number, SpanningCell[]>;
  /** Each shown cell's column. */
  columns: Map<Cell, number>;
  /** The columns' widths in pixels; null when not every column could be measured. */
  widths: number[] | null;
}

/** A table's rows as they lie on paper, their blocks, its head and foot, and its columns. */
export function measureTable(table: HTMLTableElement, tableTop: number): MeasuredTable | null {
  const sections = [...table.tBodies, ...(table.tFoot ? [table.tFoot] : [])];
  const tableWhole = wholeInPart(table);
  const wholeSections = new Set<Element>();
  const rows: HTMLTableRowElement[] = [];
  const blockStarts: boolean[] = [];
  const spanning: SpanningCell[] = [];
  for (const section of sections) {
    const sectionRows = [...section.rows].filter(shown);
    const first = rows.length;
    const whole = sectionRows.length > 0 && wholeInPart(section);
    if (whole) wholeSections.add(section);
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
  const spanningFrom = new Map<number, SpanningCell[]>();
  for (const span of spanning) {
    span.column = columns.get(span.cell) ?? 0;
    const starting = spanningFrom.get(span.first);
    if (starting) starting.push(span);
    else spanningFrom.set(span.first, [span]);
  }
  return {
    measures: { head: extents[0].top, foot: tableBottom - extents[extents.length - 1].bottom, rows: extents, blockStarts },
    whole: tableWhole,
    wholeSections,
    rows,
    spanning,
    spanningFrom,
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

export interface PartsPlan {
  table: HTMLTableElement;
  measured: MeasuredTable;
  cuts: TableCuts;
}

/**
 * Whether the part of body rows `from` to before `to` can be laid out taller than those rows
 * measured in the table: a cell spanning rows across either end of the part stands there over
 * fewer rows than in the table (its text may need more room than they have), and a part whose
 * columns could not all be measured sets its columns anew. Any other part holds its rows at the
 * widths they were measured at, and is as tall as they were.
 */
function mayGrow(measured: MeasuredTable, from: number, to: number): boolean {
  const spannedAcross = (row: number) => measured.spanning.some((span) => span.first < row && span.end > row);
  return measured.widths === null || spannedAcross(from) || spannedAcross(to);
}

/** Leaves a part to the print alone: it is laid out no more on screen (index.css). */
export const leaveToPrint = (part: HTMLTableElement) => part.setAttribute(PAPER_PART_ATTRIBUTE, "");

export interface TableParts {
  /** The parts in page order, and whether each can be taller than its rows measured (laid out on screen, to be read). */
  parts: { part: HTMLTableElement; mayGrow: boolean }[];
  /** Puts the table back in place of its parts. */
  undo: () => void;
}

/**
 * Prints the table as its parts in its place: every part but the first starts a page, and the
 * first does when the cuts move it on whole. The table stays on screen but does not print, and
 * the parts print but are not laid out on screen (index.css): the engine lays them out for the
 * first time as it prints. Only the parts that can be taller than their rows measured are laid
 * out on screen, to be read back and then left to the print (in the same task, so never
 * painted): reading anything lays out all that is shown, and laying out every part to read a
 * few costs as much as the engine's own layout of them.
 */
export function printInParts({ table, measured, cuts }: PartsPlan): TableParts {
  const starts = [0, ...cuts.cuts];
  const parts = starts.map((from, i) => {
    const to = starts[i + 1] ?? measured.rows.length;
    const part = partOf(table, measured, from, to);
    if (i > 0 || cuts.newPage) {
      startPageAt(part);
      part.style.marginTop = "0";
    }
    const grows = mayGrow(measured, from, to);
    if (!grows) leaveToPrint(part);
    return { part, mayGrow: grows };
  });
  table.after(...parts.map(({ part }) => part));
  table.setAttribute(PAPER_PARTED_ATTRIBUTE, "");
  return {
    parts,
    undo: () => {
      for (const { part } of parts) part.remove();
      table.removeAttribute(PAPER_PARTED_ATTRIBUTE);
    },
  };
}

/** A copy of the table with its head and its body rows from `from` to before `to`. */
function partOf(table: HTMLTableElement, measured: MeasuredTable, from: number, to: number): HTMLTableElement {
  const part = table.cloneNode(false) as HTMLTableElement;
  part.removeAttribute("id");
  part.setAttribute(PAPER_CUT_ATTRIBUTE, "");
  if (measured.whole) part.setAttribute(PART_WHOLE, "");
  if (table.caption) part.append(printedCopy(table.caption));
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
  if (table.tHead) part.append(printedCopy(table.tHead));
  let original: Element | null = null;
  let section: HTMLTableSectionElement | null = null;
  for (let index = from; index < to; index++) {
    const row = measured.rows[index];
    if (!section || row.parentElement !== original) {
      original = row.parentElement;
      section = original!.cloneNode(false) as HTMLTableSectionElement;
      if (measured.wholeSections.has(original!)) section.setAttribute(PART_WHOLE, "");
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
  for (const span of measured.spanningFrom.get(index) ?? []) {
    if (span.end > to) copies[originals.indexOf(span.cell)].rowSpan = to - index;
  }
  if (index === from) {
    for (const span of measured.spanning) {
      if (span.first >= index || span.end <= index) continue;
      const carried = copyOf(span.cell);
      carried.rowSpan = Math.min(span.end, to) - index;
      const next = originals.findIndex((cell) => (measured.columns.get(cell) ?? -1) > span.column);
      copy.insertBefore(carried, next < 0 ? null : copies[next]);
    }
  }
  return withoutUnprinted(copy);
}

/** The class of what the page leaves out of print (Tailwind's print variant of `hidden`). */
const UNPRINTED = ".print\\:hidden";

/**
 * A copy without what does not print (row actions, the screen's own texts): the engine has
 * nothing to do with it, where a long list holds thousands of such elements that it would style
 * as it lays the parts out, and again as it prints them.
 */
function withoutUnprinted<T extends Element>(copy: T): T {
  copy.querySelectorAll(UNPRINTED).forEach((element) => element.remove());
  return copy;
}

const printedCopy = <T extends Element>(element: T): T => withoutUnprinted(copyOf(element));

/** A deep copy of an element, with what its form fields show (a copy keeps a select's choice). */
function copyOf<T extends Element>(element: T): T {
  const copy = element.cloneNode(true) as T;
  const fields = element.querySelectorAll("select");
  copy.querySelectorAll("select").forEach((field, i) => (field.value = fields[i].value));
  return copy;
}
