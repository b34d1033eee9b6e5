import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig } from "../domain/config";
import {
  completeCourses,
  courseTotalIfComplete,
  gateInOneNote,
  isCardComplete,
  waitingNote,
} from "./card-status";
import { cardRecord, course12, courseGates } from "./test-cards";

afterEach(() => applyAppConfig(builtInAppConfig()));

describe("completeness and the waiting note", () => {
  const elevenB = course12("B").slice(0, 11);
  // Twelve A entries where gate 12 is missing and gate 3 is entered twice: counted, so complete.
  const repeatedA = [...course12("A").slice(0, 11), { gateNumber: 3, course: "A", strokes: 5, gateInOne: false }];

  it.each([
    ["an empty card", [], [], "รอคอร์ส A, B"],
    ["course A only", course12("A"), ["A"], "รอคอร์ส B"],
    ["course B only", course12("B"), ["B"], "รอคอร์ส A"],
    ["A complete, B one gate short", [...course12("A"), ...elevenB], ["A"], "รอคอร์ส B"],
    ["both courses", [...course12("B"), ...course12("A")], ["A", "B"], null],
    ["a repeated gate number", [...repeatedA, ...course12("B")], ["A", "B"], null],
    ["twelve gates of another course text", [...courseGates("a", new Array(12).fill(4)), ...course12("B")], ["B"], "รอคอร์ส A"],
  ])("%s", (_, gates, complete, note) => {
    expect(completeCourses(gates)).toEqual(complete);
    expect(isCardComplete(gates)).toBe(complete.length === 2);
    expect(waitingNote(gates)).toBe(note);
  });

  it("follows the configured number of gates", () => {
    applyAppConfig({ ...builtInAppConfig(), gates: 9 });
    expect(waitingNote([...courseGates("A", new Array(9).fill(3)), ...courseGates("B", new Array(8).fill(3))])).toBe(
      "รอคอร์ส B",
    );
  });
});

describe("courseTotalIfComplete", () => {
  const card = cardRecord({ gates: [...course12("A", { 1: 6 }), ...course12("B").slice(0, 5)] });
  it.each([
    ["A", 50],
    ["B", null],
  ])("course %s gives %s", (course, total) => {
    expect(courseTotalIfComplete(card, course)).toBe(total);
  });

  it("an empty card has no course total", () => {
    expect(courseTotalIfComplete(cardRecord(), "A")).toBeNull();
  });
});

describe("gateInOneNote", () => {
  const hit = (course: string, gateNumber: number, strokes = 1) => ({ course, gateNumber, strokes });
  it.each([
    ["no one-stroke gate", [hit("A", 1, 2), hit("B", 4, 0)], null],
    ["one hit", [hit("A", 1, 3), hit("B", 7)], "⛳ Gate in One B7"],
    ["hits listed by course, then gate number", [hit("B", 7), hit("A", 10), hit("A", 3)], "⛳ Gate in One ×3 (A3, A10, B7)"],
    ["an empty card", [], null],
  ])("%s", (_, gates, note) => {
    expect(gateInOneNote(gates)).toBe(note);
  });
});
