import { describe, expect, it } from "vitest";
import { pageArea, pageRule } from "./page-layout";

describe("pageRule", () => {
  it.each([
    [{ orientation: "landscape", margin: 6 }, "@page { size: A4 landscape; margin: 6mm 6mm 5mm; }"],
    [{ orientation: "portrait", margin: 12 }, "@page { size: A4 portrait; margin: 12mm 12mm 11mm; }"],
    [{ orientation: "portrait", margin: 0.5 }, "@page { size: A4 portrait; margin: 0.5mm 0.5mm 0mm; }"],
  ] as const)("%o gives %s", (layout, rule) => {
    expect(pageRule(layout)).toBe(rule);
  });
});

describe("pageArea", () => {
  it.each([
    // The general print page: 12 mm on every side.
    [undefined, { width: 186, height: 273 }],
    // A page's own rule keeps one millimetre more at the foot (pageRule).
    [{ orientation: "landscape", margin: 6 }, { width: 285, height: 199 }],
    [{ orientation: "portrait", margin: 12 }, { width: 186, height: 274 }],
  ] as const)("%o is %o", (layout, area) => {
    expect(pageArea(layout)).toEqual(area);
  });
});
