import { describe, expect, it } from "vitest";
import { gridTarget, scrollDeltaToShow, withLinesAround, type GridLines } from "./grid-navigation";

// Three lines of three cells, named by line and column ("r2b").
const lines = ["r1", "r2", "r3"];
const grid: GridLines<string, string> = {
  cells: (line) => ["a", "b", "c"].map((column) => line + column),
  next: (line) => lines[lines.indexOf(line) + 1] ?? null,
  previous: (line) => lines[lines.indexOf(line) - 1] ?? null,
};

describe("gridTarget", () => {
  it.each([
    ["r1", 2, "ArrowRight", "r2a"],
    ["r2", 0, "ArrowLeft", "r1c"],
    ["r1", 0, "ArrowLeft", null],
    ["r3", 2, "ArrowRight", null],
    ["r1", 1, "ArrowDown", "r2b"],
    ["r2", 1, "ArrowUp", "r1b"],
    ["r1", 1, "ArrowUp", null],
    ["r3", 2, "ArrowDown", null],
    ["r1", 2, "Enter", "r2a"],
    ["r3", 2, "Enter", "blur"],
    ["r1", 1, "Tab", null],
  ])("from %s cell %i, %s leads to %j", (line, index, key, expected) => {
    expect(gridTarget(grid, line, index, key)).toBe(expected);
  });
});

describe("scrollDeltaToShow", () => {
  // A container from 200 to 1000 whose first 100 and last 50 are covered by sticky columns.
  const container = { start: 200, end: 1000 };
  it.each([
    [{ start: 150, end: 190 }, 0, 0, -58],
    [{ start: 300, end: 350 }, 0, 0, 0],
    [{ start: 960, end: 998 }, 0, 0, 6],
    [{ start: 250, end: 290 }, 100, 50, -58],
    [{ start: 920, end: 960 }, 100, 50, 18],
  ])("moves %j, with %i and %i covered, by %i", (cell, before, after, delta) => {
    expect(scrollDeltaToShow(cell, container, before, after)).toBe(delta);
  });
});

describe("withLinesAround", () => {
  // Lines 40 to 44 near the screen, of 100.
  const drawn = [40, 41, 42, 43, 44];
  it.each([
    ["no focused line", -1, drawn],
    ["the focused line far above", 3, [1, 2, 3, 4, 5, ...drawn]],
    ["the focused line overlapping the drawn ones", 45, [40, 41, 42, 43, 44, 45, 46, 47]],
    ["the focused line inside", 42, drawn],
    ["the focused line at the grid's end", 99, [...drawn, 97, 98, 99]],
    ["a focused line no longer in the grid", 100, drawn],
  ])("draws the lines near the screen with %s", (_, active, expected) => {
    expect(withLinesAround(drawn, active, 2, 100)).toEqual(expected);
  });
});
