import { afterEach, describe, expect, it } from "vitest";
import { ageDivisionsFromCuts, cutsFromAgeDivisions, findAgeDivision, isInAgeDivision } from "./age-divisions";
import { builtInAppConfig, uiConfig } from "./config";

afterEach(() => {
  uiConfig.ageDivisions = builtInAppConfig().ageDivisions;
});

describe("ageDivisionsFromCuts", () => {
  it("makes n + 1 divisions with inclusive bounds and position keys", () => {
    expect(ageDivisionsFromCuts([40, 55])).toEqual([
      { key: "div-1", label: "รุ่นอายุ 39 ปีลงมา", minAge: null, maxAge: 39 },
      { key: "div-2", label: "รุ่นอายุ 40-54 ปี", minAge: 40, maxAge: 54 },
      { key: "div-3", label: "รุ่นอายุ 55 ปีขึ้นไป", minAge: 55, maxAge: null },
    ]);
  });

  it("with one cut splits into up-to and from", () => {
    expect(ageDivisionsFromCuts([55]).map((d) => d.label)).toEqual(["รุ่นอายุ 54 ปีลงมา", "รุ่นอายุ 55 ปีขึ้นไป"]);
  });

  it("writes large ages without grouping", () => {
    expect(ageDivisionsFromCuts([1001])[1].label).toBe("รุ่นอายุ 1001 ปีขึ้นไป");
  });
});

describe("cutsFromAgeDivisions", () => {
  const made = ageDivisionsFromCuts([40, 55]);
  it.each([
    ["a list made from cuts", made, [40, 55]],
    ["the same list with other labels", made.map((d) => ({ ...d, label: "x" })), [40, 55]],
    ["no divisions", [], []],
    ["one division", made.slice(0, 1), null],
    ["a list with one key changed", made.map((d, i) => (i === 1 ? { ...d, key: "mid" } : d)), null],
    ["a list with one bound changed", made.map((d, i) => (i === 0 ? { ...d, maxAge: 38 } : d)), null],
    ["a list with an open minimum inside", made.map((d, i) => (i === 2 ? { ...d, minAge: null } : d)), null],
    ["the built-in defaults", builtInAppConfig().ageDivisions, null],
  ])("%s", (_name, divisions, cuts) => {
    expect(cutsFromAgeDivisions(divisions)).toEqual(cuts);
  });

  it("round-trips every cut list the editor can make", () => {
    for (const cuts of [[2], [55], [2, 120], [10, 20, 30, 40]]) {
      expect(cutsFromAgeDivisions(ageDivisionsFromCuts(cuts))).toEqual(cuts);
    }
  });
});

describe("isInAgeDivision", () => {
  const [upTo54, from55] = ageDivisionsFromCuts([55]);
  it.each([
    [54, upTo54, true],
    [55, upTo54, false],
    [55, from55, true],
    [54, from55, false],
    [0, null, true],
    [200, undefined, true],
  ])("age %s", (age, division, inside) => {
    expect(isInAgeDivision({ age }, division)).toBe(inside);
  });

  it("puts every age in two of the built-in divisions", () => {
    const at60 = builtInAppConfig().ageDivisions.filter((d) => isInAgeDivision({ age: 60 }, d));
    expect(at60.map((d) => d.key)).toEqual(["o55", "u69"]);
  });
});

describe("findAgeDivision", () => {
  it("finds a configured key exactly, else null", () => {
    expect(findAgeDivision("o55")?.minAge).toBe(55);
    expect(findAgeDivision("O55")).toBeNull();
    expect(findAgeDivision(" o55")).toBeNull();
  });

  it("reads the divisions installed later", () => {
    uiConfig.ageDivisions = ageDivisionsFromCuts([30]);
    expect(findAgeDivision("div-2")?.minAge).toBe(30);
    expect(findAgeDivision("o55")).toBeNull();
  });
});
