// Where a printed table is cut into pages. The table's rows are measured as they print; the cuts
// keep each block of rows (a row, the rows of a row group kept whole, the rows a cell spans) on
// one page, and every part carries the table's head. A block taller than a page is cut between
// its rows, and a row taller than a page stands alone on its page. Lengths are in CSS pixels.

/** A body row's extent, from the table's top. */
export interface RowExtent {
  top: number;
  bottom: number;
}

export interface TableMeasures {
  /** From the table's top to its first body row: the head and the borders above the rows. */
  head: number;
  /** From the last body row to the table's bottom. */
  foot: number;
  rows: readonly RowExtent[];
  /** For each row, whether it starts a block (the first row always does). */
  blockStarts: readonly boolean[];
}

export interface PageRoom {
  /** From the table's top to the end of the page on which it starts (0 or less: none). */
  first: number;
  /** A whole page. */
  page: number;
}

export interface TableCuts {
  /** The table starts on the next page: its first block does not fit below what precedes it. */
  newPage: boolean;
  /** The first row of each part after the first, ascending. */
  cuts: number[];
  /** The height of the last part, head and foot included. */
  lastHeight: number;
}

/** The height of a part holding rows `from` to `to` (exclusive), with the head and the foot. */
export function partHeight({ head, foot, rows }: TableMeasures, from: number, to: number): number {
  return head + rows[to - 1].bottom - rows[from].top + foot;
}

/** The blocks of rows, each as its first row and the row after its last. */
function blocksOf(table: TableMeasures): [number, number][] {
  const blocks: [number, number][] = [];
  table.rows.forEach((_, i) => {
    if (i === 0 || table.blockStarts[i]) blocks.push([i, i + 1]);
    else blocks[blocks.length - 1][1] = i + 1;
  });
  return blocks;
}

/**
 * The cuts of a table into parts that each fit a page: the first part in the room left on the
 * page where the table starts, or the whole table from the next page on when its first block
 * does not fit there but fits a page (or not even its first row fits there); every later part
 * on a page of its own.
 */
export function cutTable(table: TableMeasures, room: PageRoom): TableCuts {
  if (table.rows.length === 0) return { newPage: false, cuts: [], lastHeight: table.head + table.foot };
  const height = (from: number, to: number) => partHeight(table, from, to);
  const cuts: number[] = [];
  let newPage = false;
  let start = 0;
  let limit = room.first;
  const newPart = (row: number) => {
    cuts.push(row);
    start = row;
    limit = room.page;
  };
  for (const [first, end] of blocksOf(table)) {
    if (height(start, end) <= limit) continue;
    if (first > start) {
      newPart(first);
      if (height(first, end) <= limit) continue;
    } else if (first === 0 && limit < room.page && (height(0, end) <= room.page || height(0, 1) > limit)) {
      newPage = true;
      limit = room.page;
      if (height(0, end) <= limit) continue;
    }
    // Taller than a page, or than what is left of the table's first page: cut between its rows.
    for (let row = first + 1; row < end; row++) if (height(start, row + 1) > limit) newPart(row);
  }
  return { newPage, cuts, lastHeight: height(start, table.rows.length) };
}

/** A block kept whole on paper (a table with its heading), from the top of the page's layout. */
export interface WholeBlock {
  top: number;
  bottom: number;
}

/**
 * Where a block kept whole that fits a page prints, the content before it printing on the page
 * that begins at `pageStart`: the beginning of the page it prints on, and whether it has to start
 * that page itself (it does not fit in the `room` of the page where it begins, and the engine
 * moves no such block). Pages are `pageHeight` apart.
 */
export function placeWholeBlock(
  block: WholeBlock,
  pageStart: number,
  pageHeight: number,
  room: number,
): { pageStart: number; newPage: boolean } {
  let start = pageStart;
  while (block.top - start >= pageHeight) start += pageHeight;
  if (block.bottom - start > room && block.top > start) return { pageStart: block.top, newPage: true };
  return { pageStart: start, newPage: false };
}
