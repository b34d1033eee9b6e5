import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig } from "../domain/config";
import { startCourseOf } from "../domain/course";
import { course12, courseGates } from "./test-cards";
import {
  compareTieBreakKeys,
  meanTieBreakKey,
  tieBreakCourseOrder,
  tieBreakKey,
  tieBreakStepLabels,
} from "./tie-break";

afterEach(() => applyAppConfig(builtInAppConfig()));

describe("start course and course order", () => {
  const tournament = { startCourseMale: "B", startCourseFemale: "A" };
  it.each([
    [tournament, "male", "B"],
    [tournament, "female", "A"],
    [tournament, null, "A"],
    [{ startCourseMale: "", startCourseFemale: "" }, "male", "A"],
    [null, "male", "A"],
  ])("%o for %s starts on %s", (t, sex, course) => {
    expect(startCourseOf(t, sex)).toBe(course);
  });

  it.each([
    ["A", ["B", "A"]],
    ["B", ["A", "B"]],
    ["", ["A", "B"]],
    ["a", ["A", "B"]],
  ])("a start on %j plays %j last-first", (start, order) => {
    expect(tieBreakCourseOrder(start)).toEqual(order);
  });
});

describe("tie-break key", () => {
  // Course A strokes 1..12 at gates 1..12 (sum 78), course B 13..24 (sum 222).
  const gates = [...courseGates("A", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]), ...courseGates("B", [13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24])];

  it("a start on A reads course B's total, B's gates from 12 down, then A's from 12 down", () => {
    expect(tieBreakKey(gates, "A")).toEqual([
      222, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
    ]);
  });

  it("a start on B reads course A first, and so does any start other than A", () => {
    const key = [78, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13];
    expect(tieBreakKey(gates, "B")).toEqual(key);
    expect(tieBreakKey(gates, "x")).toEqual(key);
  });

  it("an empty card is all infinity", () => {
    expect(tieBreakKey([], "A")).toEqual(new Array(25).fill(Infinity));
  });

  it("a missing gate is infinity and so is its course total; a repeated gate counts its first entry", () => {
    // Twelve B entries, but gate 5 is entered twice (3, then 9) and gate 6 never.
    const b = course12("B", { 5: 3 }).map((g) => (g.gateNumber === 6 ? { ...g, gateNumber: 5, strokes: 9 } : g));
    const key = tieBreakKey([...course12("A"), ...b], "A");
    expect(key[0]).toBe(Infinity);
    expect(key[1 + 12 - 6]).toBe(Infinity); // B gate 6
    expect(key[1 + 12 - 5]).toBe(3); // B gate 5: the first entry
    expect(key.slice(13)).toEqual(new Array(12).fill(4));
  });

  it("follows the configured number of gates", () => {
    applyAppConfig({ ...builtInAppConfig(), gates: 2 });
    const key = tieBreakKey([...courseGates("A", [3, 5]), ...courseGates("B", [2, 7]), ...courseGates("B", [1, 1, 1])], "A");
    expect(key).toEqual([9, 7, 2, 5, 3]);
    expect(tieBreakStepLabels("A")).toEqual([
      "คะแนนคอร์ส B",
      "คอร์ส B เกท 2",
      "คอร์ส B เกท 1",
      "คอร์ส A เกท 2",
      "คอร์ส A เกท 1",
    ]);
  });
});

describe("step labels", () => {
  it.each([
    ["A", "คะแนนคอร์ส B", "คอร์ส B เกท 12", "คอร์ส B เกท 1", "คอร์ส A เกท 12", "คอร์ส A เกท 1"],
    ["B", "คะแนนคอร์ส A", "คอร์ส A เกท 12", "คอร์ส A เกท 1", "คอร์ส B เกท 12", "คอร์ส B เกท 1"],
  ])("a start on %s", (start, sum, first, twelfth, thirteenth, last) => {
    const labels = tieBreakStepLabels(start);
    expect(labels).toHaveLength(25);
    expect([labels[0], labels[1], labels[12], labels[13], labels[24]]).toEqual([sum, first, twelfth, thirteenth, last]);
  });

  it("a start on A is the default", () => {
    expect(tieBreakStepLabels()).toEqual(tieBreakStepLabels("A"));
  });
});

describe("compareTieBreakKeys", () => {
  it.each([
    [[48, 4, 4], [48, 4, 4], 0, null],
    [[47, 9, 9], [48, 1, 1], -1, 0],
    [[48, 4, 5], [48, 4, 3], 1, 2],
    [[48, Infinity], [48, Infinity], 0, null],
    [[48, 4], [48, Infinity], -1, 1],
    [[48], [48, 4], 1, 1], // the shorter key reads infinity past its end
    [[], [], 0, null],
    [[1.5, 2], [1.5, 2.25], -1, 1],
  ])("%j against %j: order %s at %s", (a, b, order, decidedAt) => {
    expect(compareTieBreakKeys(a, b)).toEqual({ order, decidedAt });
  });
});

describe("meanTieBreakKey", () => {
  it("averages each position without rounding", () => {
    expect(meanTieBreakKey([[1, 2], [2, 3], [2, 3]])).toEqual([5 / 3, 8 / 3]);
  });

  it("is empty for no keys and infinite where any key is", () => {
    expect(meanTieBreakKey([])).toEqual([]);
    expect(meanTieBreakKey([[1, Infinity], [3, 4]])).toEqual([2, Infinity]);
  });
});
