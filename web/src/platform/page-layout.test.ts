import { describe, expect, it } from "vitest";
import { pageRule } from "./page-layout";

describe("pageRule", () => {
  it.each([
    [{ orientation: "landscape", margin: 6 }, "@page { size: A4 landscape; margin: 6mm 6mm 5mm; }"],
    [{ orientation: "portrait", margin: 12 }, "@page { size: A4 portrait; margin: 12mm 12mm 11mm; }"],
    [{ orientation: "portrait", margin: 0.5 }, "@page { size: A4 portrait; margin: 0.5mm 0.5mm 0mm; }"],
  ] as const)("%o gives %s", (layout, rule) => {
    expect(pageRule(layout)).toBe(rule);
  });
});
