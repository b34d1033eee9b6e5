import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import { gridTarget, scrollDeltaToShow, withLinesAround, type GridLines } from "./grid-navigation";
import { scoreBoardView } from "./score-board";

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
    expect(withLinesAround(drawn, active, 100)).toEqual(expected);
  });

  // The "all" view of three men and two women: the men's band, the men on lines 1 to 3, the
  // women's band on line 4, the women on lines 5 and 6. Only the lines kept around the focus are
  // drawn (the screen is elsewhere); the keys move among the drawn rows, as in the page.
  const athletes = ["m1", "m2", "m3", "f1", "f2"].map((id) =>
    athleteRecord({ id, name: id, sex: id.startsWith("f") ? "female" : "male", matchType: "บุคคล" }),
  );
  const { lines: boardLines } = scoreBoardView(athletes, [], "บุคคล", "all", "");
  const lineOf = (id: string) => boardLines.findIndex((line) => line.kind === "row" && line.row.key === id);
  it.each([
    ["ArrowDown", "m3", 0, "f1 A-1"],
    ["ArrowUp", "f1", 0, "m3 A-1"],
    ["Enter", "m3", 23, "f1 A-1"],
    ["ArrowLeft", "f1", 0, "m3 B-12"],
  ])("%s from %s (cell %d) crosses the band to %s with only the lines around the focus drawn", (key, from, index, to) => {
    const drawnRows = withLinesAround([], lineOf(from), boardLines.length).filter((i) => boardLines[i].kind === "row");
    const rowGrid: GridLines<number, string> = {
      cells: (i) => {
        const line = boardLines[i];
        const key = line.kind === "row" ? line.row.key : "";
        return ["A", "B"].flatMap((course) => Array.from({ length: 12 }, (_, g) => `${key} ${course}-${g + 1}`));
      },
      next: (i) => drawnRows.find((j) => j > i) ?? null,
      previous: (i) => [...drawnRows].reverse().find((j) => j < i) ?? null,
    };
    expect(gridTarget(rowGrid, lineOf(from), index, key)).toBe(to);
  });
});
