import { describe, expect, it } from "vitest";
import { gridTarget, scrollDeltaToShow } from "./grid-navigation";

// Two rows of three cells, then a row that lacks column "c".
const cells = [
  { row: "r1", column: "a" },
  { row: "r1", column: "b" },
  { row: "r1", column: "c" },
  { row: "r2", column: "a" },
  { row: "r2", column: "b" },
  { row: "r2", column: "c" },
  { row: "r3", column: "a" },
];

describe("gridTarget", () => {
  it.each([
    [2, "ArrowRight", 3],
    [3, "ArrowLeft", 2],
    [0, "ArrowLeft", null],
    [6, "ArrowRight", null],
    [1, "ArrowDown", 4],
    [4, "ArrowUp", 1],
    [1, "ArrowUp", null],
    [6, "ArrowDown", null],
    [5, "ArrowDown", null],
    [2, "Enter", 3],
    [6, "Enter", "blur"],
    [1, "Tab", null],
  ])("from %i, %s leads to %j", (index, key, expected) => {
    expect(gridTarget(cells, index, key)).toBe(expected);
  });
});

describe("scrollDeltaToShow", () => {
  const container = { left: 200, right: 1000 };
  it.each([
    [{ left: 150, right: 190 }, -58],
    [{ left: 300, right: 350 }, 0],
    [{ left: 960, right: 998 }, 6],
  ])("moves %j by %i", (cell, delta) => {
    expect(scrollDeltaToShow(cell, container)).toBe(delta);
  });
});
