import { describe, expect, it } from "vitest";
import { rowsWithGaps } from "./drawn-rows";

describe("rowsWithGaps", () => {
  it.each([
    { name: "every row", drawn: [...Array(10).keys()], rows: [...Array(10).keys()].map((i) => [i, 0]), after: 0 },
    { name: "rows near the screen in the middle", drawn: [4, 5], rows: [[4, 40], [5, 0]], after: 40 },
    { name: "the focused row far above them", drawn: [1, 6, 7], rows: [[1, 10], [6, 40], [7, 0]], after: 20 },
    { name: "indexes outside the list left out", drawn: [-1, 8, 9, 12], rows: [[8, 80], [9, 0]], after: 0 },
    { name: "nothing drawn", drawn: [], rows: [], after: 100 },
  ])("$name", ({ drawn, rows, after }) => {
    const result = rowsWithGaps(drawn, 10, 10);
    expect(result.rows.map((r) => [r.index, r.gapBefore])).toEqual(rows);
    expect(result.gapAfter).toBe(after);
  });
});
