import { describe, expect, it } from "vitest";
import { amountText, bahtText } from "./money-text";

describe("money texts", () => {
  it.each([
    [12500, "12,500"],
    [1234.567, "1,234.57"],
    [25000.5, "25,000.5"],
    [0, "0"],
    [-200, "-200"],
  ])("%d", (amount, text) => {
    expect(amountText(amount)).toBe(text);
    expect(bahtText(amount)).toBe(`${text} บาท`);
  });
});
