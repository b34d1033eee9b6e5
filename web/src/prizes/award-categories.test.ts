import { describe, expect, it } from "vitest";
import {
  awardCategories,
  divisionsApply,
  isScoredCategory,
  linkTargetKeys,
  winnerGroupLabel,
} from "./award-categories";

const split = [
  { key: "male", label: "ชาย" },
  { key: "female", label: "หญิง" },
];

describe("awardCategories", () => {
  it("keeps a category whose match type is no longer configured, after the configured ones", () => {
    const configs = [{ category: "ทีม" }, { category: "เดี่ยวเก่า" }, { category: "บุคคล" }];
    expect(awardCategories(["บุคคล", "ทีม", "คู่ผสม"], configs)).toEqual(["บุคคล", "ทีม", "คู่ผสม", "เดี่ยวเก่า"]);
  });
});

describe("category facts", () => {
  it.each([
    ["บุคคล", true, true],
    ["ทีม", true, true],
    ["คู่ผสม", true, false],
    ["ไม่มีโหมด", false, false],
  ])("%s: scored %s, divisions %s", (category, scored, divisions) => {
    expect(isScoredCategory(category)).toBe(scored);
    expect(divisionsApply(category)).toBe(divisions);
  });
});

describe("winner groups", () => {
  it("offers each division of each group where divisions apply", () => {
    expect(linkTargetKeys("บุคคล", split)).toEqual([
      "male",
      "female",
      "male@u54",
      "female@u54",
      "male@o55",
      "female@o55",
      "male@u69",
      "female@u69",
      "male@o70",
      "female@o70",
    ]);
    expect(linkTargetKeys("คู่ผสม", [{ key: "all" }])).toEqual(["all"]);
  });

  it.each([
    ["male@u54", "ชาย รุ่นอายุ 54 ปีลงมา"],
    ["female", "หญิง"],
    ["all", "all"],
    ["male@nope", "ชาย"],
  ])("labels %s", (key, label) => {
    expect(winnerGroupLabel(key, split)).toBe(label);
  });
});
