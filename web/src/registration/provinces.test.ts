import { describe, expect, it } from "vitest";
import { THAI_PROVINCES, normalizeProvince, resolveProvince, suggestProvinces } from "./provinces";

describe("the province list", () => {
  it("holds 77 distinct names, the capital first, each its own comparison form", () => {
    expect(THAI_PROVINCES).toHaveLength(77);
    expect(new Set(THAI_PROVINCES).size).toBe(77);
    expect(THAI_PROVINCES[0]).toBe("กรุงเทพมหานคร");
    expect(THAI_PROVINCES.at(-1)).toBe("อุบลราชธานี");
    for (const name of THAI_PROVINCES) expect(normalizeProvince(name)).toBe(name);
  });
});

describe("normalizeProvince", () => {
  it.each([
    ["  จ. เชียงใหม่ ", "เชียงใหม่"],
    ["จังหวัด\u00a0เชียงใหม่", "เชียงใหม่"],
    ["จ.จ.เลย", "จเลย"], // only one prefix goes; the second only loses its full stop
    ["เลย จ.", "เลยจ"], // the prefix counts only at the start
    ["จเลย", "จเลย"], // จ without a full stop is no prefix
    ["B.K.K.", "bkk"],
    ["\ufeffBangkok\u3000", "bangkok"],
    ["a\u200bb", "a\u200bb"], // the zero width space is not white space
  ])("%j gives %j", (typed, form) => {
    expect(normalizeProvince(typed)).toBe(form);
  });
});

describe("resolveProvince", () => {
  it.each([
    ["เชียงใหม่", "เชียงใหม่"],
    ["จ.เชียงใหม่", "เชียงใหม่"],
    ["จังหวัด เชียงใหม่", "เชียงใหม่"],
    ["BKK", "กรุงเทพมหานคร"],
    ["Bangkok ", "กรุงเทพมหานคร"],
    ["ก.ท.ม.", "กรุงเทพมหานคร"],
    ["โคราช", "นครราชสีมา"],
    ["อยุธยา", "พระนครศรีอยุธยา"],
    ["เชียง", null],
    ["เชียงใหม", null],
    ["", null],
    ["  จังหวัด ", null],
  ])("%j resolves to %j", (typed, name) => {
    expect(resolveProvince(typed)).toBe(name);
  });
});

describe("suggestProvinces", () => {
  it("offers names beginning with the text before names containing it, each group in list order", () => {
    expect(suggestProvinces("เชียง")).toEqual(["เชียงราย", "เชียงใหม่"]);
    const buri = suggestProvinces("บุรี");
    expect(buri[0]).toBe("บุรีรัมย์");
    expect(buri[1]).toBe("กาญจนบุรี");
    expect(buri).toEqual(["บุรีรัมย์", ...THAI_PROVINCES.filter((n) => n !== "บุรีรัมย์" && n.includes("บุรี"))]);
  });

  it.each([
    ["ba", ["กรุงเทพมหานคร"]],
    ["กท", ["กรุงเทพมหานคร"]],
    ["ราช", ["ราชบุรี", "นครราชสีมา", "นครศรีธรรมราช", "อุบลราชธานี"]],
    ["จ.ภูเก็", ["ภูเก็ต"]],
    ["xyz", []],
  ])("%j offers %j", (typed, names) => {
    expect(suggestProvinces(typed)).toEqual(names);
  });

  it("offers every province for an empty or blank text", () => {
    expect(suggestProvinces("")).toEqual(THAI_PROVINCES);
    expect(suggestProvinces(" \t")).toEqual(THAI_PROVINCES);
  });

  it("offers a province once even when its name and an alias both match", () => {
    expect(suggestProvinces("อยุธยา")).toEqual(["พระนครศรีอยุธยา"]);
  });
});
