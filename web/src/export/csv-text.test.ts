import { describe, expect, it } from "vitest";
import { csvField, csvText } from "./csv-text";

describe("csvField", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    [1234.5, "1234.5"],
    [0.25, "0.25"],
    [-3, "-3"],
    [1e21, "1e+21"],
    ["สมชาย ใจดี", "สมชาย ใจดี"],
    ["", ""],
    ["a,b", '"a,b"'],
    ['สูง 6"', '"สูง 6"""'],
    ["บรรทัด 1\nบรรทัด 2", '"บรรทัด 1\nบรรทัด 2"'],
    ["a\rb", '"a\rb"'],
  ])("writes %j as %j", (value, field) => {
    expect(csvField(value)).toBe(field);
  });
});

describe("csvText", () => {
  it("writes one sheet without a name line and ends every line with CR LF", () => {
    expect(csvText([{ name: "นักกีฬา", headers: ["ชื่อ", "อายุ"], rows: [["ก, ข", 30], [null, 41.5]] }])).toBe(
      'ชื่อ,อายุ\r\n"ก, ข",30\r\n,41.5\r\n',
    );
  });

  it("starts each of several sheets with its name and keeps one empty line between them", () => {
    expect(
      csvText([
        { name: "ชาย", headers: ["ชื่อ"], rows: [["ก"]] },
        { name: "หญิง, ทีม", headers: [], rows: [["ข", 2]] },
      ]),
    ).toBe('ชาย\r\nชื่อ\r\nก\r\n\r\n"หญิง, ทีม"\r\n\r\nข,2\r\n');
  });
});
