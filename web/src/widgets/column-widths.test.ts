import { describe, expect, it } from "vitest";
import { chipsWidth, columnWidth, columnWidths, numberWidth, widestText, type TextStyle } from "./column-widths";

// 10 px a character, marks none, as a font would draw them.
const byLetters = (text: string) => text.replace(/\p{M}/gu, "").length * 10;
const style = (measure: (text: string) => number, room = 0, gap = 0): TextStyle => ({ measure, room, gap });

describe("columnWidth", () => {
  it.each([
    { name: "the widest content with its room", head: 30, widest: 75.2, cap: undefined, width: 87 },
    { name: "the header when it is wider", head: 90, widest: 75, cap: undefined, width: 93 },
    { name: "content cut at its cap", head: 30, widest: 500, cap: 200, width: 211 },
    { name: "content under its cap whole", head: 30, widest: 150, cap: 200, width: 161 },
    { name: "the header whole beyond the cap", head: 250, widest: 500, cap: 200, width: 253 },
  ])("$name", ({ head, widest, cap, width }) => {
    expect(columnWidth({ head, headRoom: 2, widest, room: 10, cap })).toBe(width);
  });

  it("adds up a table's columns, each by its header or content and its cap", () => {
    const headers = { place: "ab", name: "abc", note: "a" };
    const { widths, least } = columnWidths(headers, { place: 10, name: 400, note: 90 }, style(byLetters, 4), style(byLetters, 8), {
      name: 100,
    });
    expect(widths).toEqual({ place: 25, name: 109, note: 99 });
    expect(least).toBe(25 + 109 + 99);
  });
});

describe("widestText", () => {
  it.each([
    { name: "nothing", texts: [], widest: 0 },
    { name: "the longest", texts: ["ab", "abcd", "abc"], widest: 40 },
    // Marks stand on a letter and take no width: the most characters is not the widest.
    { name: "Thai marks as none", texts: ["ศักดิ์สิทธิ์", "ประเสริฐ"], widest: 70 },
  ])("$name", ({ texts, widest }) => {
    expect(widestText(texts, byLetters)).toBe(widest);
  });

  it("finds the widest text whose width lies above the sum of its characters' (kerning)", () => {
    // Each pair "WW" draws 1 px wider: "WWWWWWWW" is 87 px wide though its letters add up to 80.
    const kerned = (text: string) => byLetters(text) + (text.match(/W(?=W)/g)?.length ?? 0) * 1;
    const texts = ["abcdefgh", "WWWWWWWW", "abcdefg"];
    expect(widestText(texts, kerned)).toBe(87);
    expect(widestText([...texts].reverse(), kerned)).toBe(87);
  });

  it("measures whole only the texts that may be the widest", () => {
    const measured: string[] = [];
    const measure = (text: string) => {
      if (text.length > 1) measured.push(text);
      return byLetters(text);
    };
    const texts = ["x".repeat(40), ...Array.from({ length: 100 }, (_, i) => `name ${i}`)];
    expect(widestText(texts, measure)).toBe(400);
    expect(measured).toEqual(["x".repeat(40)]);
  });
});

describe("numberWidth and chipsWidth", () => {
  // Digits of different widths: "1" narrow, "0" wide.
  const digits = (text: string) => [...text].reduce((sum, c) => sum + (c === "1" ? 5 : c === "0" ? 9 : 7), 0);

  it.each([
    { text: "111", width: 27 },
    { text: "0812345678", width: 90 },
    { text: "+1.5", width: 7 + 9 + 7 + 9 },
    { text: "-", width: 7 },
  ])("$text is at most $width px as a number", ({ text, width }) => {
    expect(numberWidth(text, digits)).toBe(width);
  });

  it.each([
    { texts: [], width: 0 },
    { texts: ["abc"], width: 46 },
    { texts: ["abc", "ab", "abcde"], width: 46 + 36 + 66 + 2 * 4 },
  ])("chips $texts take $width px", ({ texts, width }) => {
    expect(chipsWidth(texts, style(byLetters, 16), style(byLetters, 0, 4))).toBe(width);
  });
});
