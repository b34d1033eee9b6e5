import { describe, expect, it } from "vitest";
import { cutTable, placeWholeBlock, type TableMeasures } from "./page-cuts";

/** A table of a 10 px head and a 2 px foot whose rows, in blocks, have these heights. */
function table(blocks: number[][]): TableMeasures {
  const rows: { top: number; bottom: number }[] = [];
  const blockStarts: boolean[] = [];
  let y = 10;
  for (const block of blocks) {
    block.forEach((height, i) => {
      rows.push({ top: y, bottom: y + height });
      blockStarts.push(i === 0);
      y += height;
    });
  }
  return { head: 10, foot: 2, rows, blockStarts };
}

describe("cutTable", () => {
  it.each([
    {
      what: "a table that fits the room left is not cut",
      blocks: [[20], [20], [20]],
      room: { first: 72, page: 100 },
      cuts: { newPage: false, cuts: [], lastHeight: 72 },
    },
    {
      what: "rows fill each page under the head, the last part on its own page",
      blocks: [[20], [20], [20], [20], [20], [20], [20], [20], [20]],
      room: { first: 60, page: 100 },
      // 10 + 2 × 20 + 2 = 52 on the first page, then 10 + 4 × 20 + 2 = 92 on each page.
      cuts: { newPage: false, cuts: [2, 6], lastHeight: 72 },
    },
    {
      what: "a block that meets the end of a page goes whole to the next",
      blocks: [[20], [20, 20, 20], [20]],
      room: { first: 80, page: 100 },
      cuts: { newPage: false, cuts: [1], lastHeight: 92 },
    },
    {
      what: "a table whose first block does not fit below what precedes it starts on the next page",
      blocks: [[20, 20], [20]],
      room: { first: 40, page: 100 },
      cuts: { newPage: true, cuts: [], lastHeight: 72 },
    },
    {
      what: "a table with no room left at all starts on the next page",
      blocks: [[20]],
      room: { first: -5, page: 100 },
      cuts: { newPage: true, cuts: [], lastHeight: 32 },
    },
    {
      what: "a block taller than a page starts a page and is cut between its rows",
      blocks: [[20], [30, 30, 30, 30]],
      room: { first: 100, page: 100 },
      // 10 + 20 + 2 = 32, then 10 + 2 × 30 + 2 = 72 twice.
      cuts: { newPage: false, cuts: [1, 3], lastHeight: 72 },
    },
    {
      what: "a first block taller than a page starts at the top of the page when the room left is short",
      blocks: [[30, 30, 30, 30]],
      room: { first: 20, page: 100 },
      cuts: { newPage: true, cuts: [2], lastHeight: 72 },
    },
    {
      what: "a first block taller than a page fills the room left when its first row fits there",
      blocks: [[30, 30, 30, 30], [20]],
      room: { first: 50, page: 100 },
      // 10 + 30 + 2 = 42, then two rows, then the last row with the next block.
      cuts: { newPage: false, cuts: [1, 3], lastHeight: 62 },
    },
    {
      what: "a row taller than a page stands alone on its page",
      blocks: [[20], [150], [20]],
      room: { first: 100, page: 100 },
      cuts: { newPage: false, cuts: [1, 2], lastHeight: 32 },
    },
    {
      what: "a table without rows is left as it is",
      blocks: [],
      room: { first: 5, page: 100 },
      cuts: { newPage: false, cuts: [], lastHeight: 12 },
    },
  ])("$what", ({ blocks, room, cuts }) => {
    expect(cutTable(table(blocks), room)).toEqual(cuts);
  });
});

describe("placeWholeBlock", () => {
  // Pages 1,000 px apart, of which 980 px are filled.
  it.each([
    {
      what: "a block that fits where it stands stays",
      block: { top: 300, bottom: 900 },
      start: 0,
      placed: { pageStart: 0, newPage: false },
    },
    {
      what: "a block that crosses the page's end starts the next one",
      block: { top: 700, bottom: 1100 },
      start: 0,
      placed: { pageStart: 700, newPage: true },
    },
    {
      what: "a heading at the foot of a page whose table begins on the next: the block starts a page",
      block: { top: 960, bottom: 1300 },
      start: 0,
      placed: { pageStart: 960, newPage: true },
    },
    {
      what: "a block on a later page is placed on that page",
      block: { top: 2100, bottom: 2500 },
      start: 0,
      placed: { pageStart: 2000, newPage: false },
    },
    {
      what: "a block that ends exactly where the room of its page does stays",
      block: { top: 300, bottom: 980 },
      start: 0,
      placed: { pageStart: 0, newPage: false },
    },
    {
      what: "a block one pixel taller than the room left starts the next page",
      block: { top: 300, bottom: 981 },
      start: 0,
      placed: { pageStart: 300, newPage: true },
    },
    {
      what: "a block that begins exactly where a page does is on that page",
      block: { top: 1000, bottom: 1500 },
      start: 0,
      placed: { pageStart: 1000, newPage: false },
    },
    {
      what: "a block that already begins its page stays",
      block: { top: 1500, bottom: 2400 },
      start: 1500,
      placed: { pageStart: 1500, newPage: false },
    },
  ])("$what", ({ block, start, placed }) => {
    expect(placeWholeBlock(block, start, 1000, 980)).toEqual(placed);
  });
});
