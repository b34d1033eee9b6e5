import { afterEach, describe, expect, it } from "vitest";
import { builtInAppConfig, uiConfig, type RegistrationMode } from "./config";
import {
  allMatchTypes,
  eventKeyOf,
  hasMatchType,
  individualResults,
  isMultiMemberType,
  joinMatchTypeList,
  parseMatchTypeList,
  registrationModeOf,
  scoringKindOf,
} from "./match-types";

afterEach(() => {
  const defaults = builtInAppConfig();
  uiConfig.registrationModes = defaults.registrationModes;
  uiConfig.matchTypes = defaults.matchTypes;
});

function withMode(mode: Partial<RegistrationMode> & Pick<RegistrationMode, "minMembers" | "maxMembers">) {
  uiConfig.registrationModes = [{ matchType: "X", label: "X", ...mode }];
}

describe("match-type lists", () => {
  it.each([
    ["บุคคล, ทีม,,คู่ผสม ", ["บุคคล", "ทีม", "คู่ผสม"]],
    ["", []],
    [" , ,", []],
    ["บุคคล", ["บุคคล"]],
  ])("parses %j", (text, types) => {
    expect(parseMatchTypeList(text)).toEqual(types);
  });

  it("joins with a comma and a space, and reads back the same list", () => {
    const types = ["บุคคล", "คู่ผสม"];
    expect(joinMatchTypeList(types)).toBe("บุคคล, คู่ผสม");
    expect(parseMatchTypeList(joinMatchTypeList(types))).toEqual(types);
  });

  it("hasMatchType compares whole names exactly", () => {
    expect(hasMatchType({ matchType: "บุคคล, ทีม" }, "ทีม")).toBe(true);
    expect(hasMatchType({ matchType: "ทีมหญิง" }, "ทีม")).toBe(false);
  });

  it("allMatchTypes lists configured types first, then others once by first appearance", () => {
    const athletes = [{ matchType: "เดี่ยวพิเศษ, บุคคล" }, { matchType: "ทีม, อื่น ๆ, เดี่ยวพิเศษ" }];
    expect(allMatchTypes(athletes)).toEqual(["บุคคล", "ทีม", "คู่ผสม", "เดี่ยวพิเศษ", "อื่น ๆ"]);
  });
});

describe("scoringKindOf", () => {
  it.each([
    ["บุคคล", { kind: "individual" }],
    ["ทีม", { kind: "team", count: 4 }],
    ["คู่ผสม", { kind: "pair" }],
    ["ไม่มีโหมด", { kind: "individual" }],
  ])("built-in type %s", (type, kind) => {
    expect(scoringKindOf(type)).toEqual(kind);
  });

  it.each([
    ["3 to 5, no optional keys", { minMembers: 3, maxMembers: 5 }, { kind: "team", count: 3 }],
    ["7 to 9, no optional keys", { minMembers: 7, maxMembers: 9 }, { kind: "team", count: 4 }],
    ["exactly 2, no optional keys", { minMembers: 2, maxMembers: 2 }, { kind: "pair" }],
    ["exactly 2, shared null", { minMembers: 2, maxMembers: 2, sharedScorecard: null }, { kind: "pair" }],
    ["2, not shared", { minMembers: 2, maxMembers: 2, sharedScorecard: false }, { kind: "team", count: 2 }],
    ["3 to 4, shared", { minMembers: 3, maxMembers: 4, sharedScorecard: true }, { kind: "pair" }],
    ["countBest given", { minMembers: 4, maxMembers: 6, countBest: 5 }, { kind: "team", count: 5 }],
    ["countBest null", { minMembers: 3, maxMembers: 6, countBest: null }, { kind: "team", count: 3 }],
    ["max 1 with keys", { minMembers: 1, maxMembers: 1, sharedScorecard: true, countBest: 3 }, { kind: "individual" }],
    ["max 0", { minMembers: 0, maxMembers: 0 }, { kind: "individual" }],
    // A team always counts at least one card, whatever the configuration says.
    ["minimum 0", { minMembers: 0, maxMembers: 3 }, { kind: "team", count: 1 }],
    ["negative minimum", { minMembers: -2, maxMembers: 3 }, { kind: "team", count: 1 }],
    ["countBest 0", { minMembers: 4, maxMembers: 6, countBest: 0 }, { kind: "team", count: 1 }],
    ["negative countBest", { minMembers: 4, maxMembers: 6, countBest: -1 }, { kind: "team", count: 1 }],
  ])("mode %s", (_name, mode, kind) => {
    withMode(mode);
    expect(scoringKindOf("X")).toEqual(kind);
  });
});

describe("registration modes and event keys", () => {
  it("a type without a mode registers as single players under its own name", () => {
    expect(registrationModeOf("ใหม่")).toEqual({ matchType: "ใหม่", label: "ใหม่", minMembers: 1, maxMembers: 1 });
    expect(isMultiMemberType("ใหม่")).toBe(false);
    expect(isMultiMemberType("ทีม")).toBe(true);
  });

  it.each([
    ["บุคคล", ""],
    ["ไม่มีโหมด", ""],
    ["ทีม", "ทีม"],
    ["คู่ผสม", "คู่ผสม"],
  ])("eventKeyOf %s", (type, key) => {
    expect(eventKeyOf(type)).toBe(key);
  });

  it("individualResults keeps the cards with an empty event only", () => {
    const cards = [{ event: "" }, { event: "ทีม" }, { event: " " }, { event: "" }];
    expect(individualResults(cards)).toEqual([{ event: "" }, { event: "" }]);
  });
});
