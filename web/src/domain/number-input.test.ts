import { describe, expect, it } from "vitest";
import { decimalOnly, digitsOnly } from "./number-input";

describe("digitsOnly", () => {
  it.each([
    ["12ab34", "1234"],
    ["-5", "5"],
    ["3.5", "35"],
    ["1,000", "1000"],
    ["08 1234 5678", "0812345678"],
    ["๑๒3", "3"],
    ["", ""],
  ])("%j gives %j", (typed, kept) => {
    expect(digitsOnly(typed)).toBe(kept);
  });
});

describe("decimalOnly", () => {
  it.each([
    ["1.2.3", "1.23"],
    ["12,5", "125"],
    [".5", ".5"],
    ["5.", "5."],
    ["1..2", "1.2"],
    ["a1b.c2", "1.2"],
    ["-3.25%", "3.25"],
    ["42", "42"],
    ["", ""],
  ])("%j gives %j", (typed, kept) => {
    expect(decimalOnly(typed)).toBe(kept);
  });
});
