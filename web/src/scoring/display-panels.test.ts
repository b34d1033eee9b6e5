import { describe, expect, it } from "vitest";
import { advanceOffset, displayBadgeClass, panelGridTemplate, tickerItems } from "./display-panels";

describe("tickerItems", () => {
  it("orders by amount, keeps the stored order of equal amounts and writes no amount for 0", () => {
    const items = tickerItems([
      { id: "s1", name: "ร้านห้าพัน", amount: 5000 },
      { id: "s2", name: "ผู้ใจบุญ", amount: 0 },
      { id: "s3", name: "บริษัทสองหมื่น", amount: 20000 },
      { id: "s4", name: "อีกห้าพัน", amount: 5000 },
    ]);
    expect(items.map((item) => [item.position, item.name, item.amount])).toEqual([
      [1, "บริษัทสองหมื่น", "20,000 บาท"],
      [2, "ร้านห้าพัน", "5,000 บาท"],
      [3, "อีกห้าพัน", "5,000 บาท"],
      [4, "ผู้ใจบุญ", null],
    ]);
  });
});

describe("advanceOffset", () => {
  it.each([
    // offset, seconds, loop, expected: 40 px a second whatever the frame rate, wrapping at the loop
    [0, 0.5, 1000, 20],
    [990, 0.5, 1000, 10],
    [0, 1 / 60, 0, 40 / 60],
    [10, -1, 1000, 10],
  ])("from %d after %d s with a loop of %d gives %d", (offset, seconds, loop, expected) => {
    expect(advanceOffset(offset, seconds, loop, 40)).toBeCloseTo(expected);
  });
});

describe("panel badges and grid", () => {
  it.each([
    [1, "bg-yellow-400 text-yellow-950"],
    [2, "bg-gray-300 text-gray-900"],
    [3, "bg-amber-600 text-white"],
    [4, "bg-white/10 text-white"],
    [null, "bg-white/5 text-white/50"],
  ])("rank %s wears %s", (rank, classes) => {
    expect(displayBadgeClass(rank)).toBe(classes);
  });

  it("gives the badge, the name and each column its width, 5.5rem when a column names none", () => {
    expect(panelGridTemplate([{ width: "9rem" }, {}], false)).toBe("4.5rem minmax(0, 1fr) 9rem 5.5rem");
    expect(panelGridTemplate([{ width: "5rem" }], true)).toBe("3.25rem minmax(0, 1fr) 5rem");
  });
});
