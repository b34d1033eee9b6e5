import { describe, expect, it } from "vitest";
import { scrollKeyTarget } from "./scroll-keys";

describe("scrollKeyTarget", () => {
  const box = { top: 1000, height: 800, content: 5000 };
  it.each([
    { key: "Home", shift: false, at: box, to: 0 },
    { key: "End", shift: false, at: box, to: 4200 },
    { key: "PageDown", shift: false, at: box, to: 1700 },
    { key: " ", shift: false, at: box, to: 1700 },
    { key: "PageUp", shift: false, at: box, to: 300 },
    { key: " ", shift: true, at: box, to: 300 },
    { key: "PageUp", shift: false, at: { ...box, top: 200 }, to: 0 },
    { key: "PageDown", shift: false, at: { ...box, top: 4000 }, to: 4200 },
    { key: "End", shift: false, at: { top: 0, height: 800, content: 600 }, to: 0 },
    { key: "ArrowDown", shift: false, at: box, to: null },
    { key: "a", shift: false, at: box, to: null },
  ])("$key (shift $shift) from $at.top", ({ key, shift, at, to }) => {
    expect(scrollKeyTarget(key, shift, at)).toBe(to);
  });
});
