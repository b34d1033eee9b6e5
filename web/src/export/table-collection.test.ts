// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { collectPageTables, readBodyRows, readExportCell } from "./table-collection";

afterEach(() => {
  document.body.innerHTML = "";
});

function cellOf(html: string): HTMLTableCellElement {
  document.body.innerHTML = `<table><tbody><tr>${html}</tr></tbody></table>`;
  return document.querySelector("td")!;
}

function bodyRowsOf(html: string) {
  document.body.innerHTML = `<table><tbody>${html}</tbody></table>`;
  return readBodyRows(document.querySelector("tbody")!.rows);
}

describe("readExportCell", () => {
  it.each([
    ["1,234.50", 1234.5],
    ["1,500", 1500],
    ["12,345,678", 12345678],
    ["-1,234", -1234],
    ["-3", -3],
    ["0.5", 0.5],
    ["0", 0],
    ["\u00a0 42\u00a0", 42],
    ["", null],
    ["   ", null],
    ["-", null],
    [" - ", null],
    // Commas only count as thousands separators.
    ["1,2", "1,2"],
    ["1234,567", "1234,567"],
    ["1,234,5", "1,234,5"],
    ["1,234.5,6", "1,234.5,6"],
    // Texts that look a little like numbers.
    ["0812345678", "0812345678"],
    ["081-234-5678", "081-234-5678"],
    ["007", "007"],
    ["0,123", "0,123"],
    ["+5", "+5"],
    [".5", ".5"],
    ["5.", "5."],
    ["1e3", "1e3"],
    ["12 คน", "12 คน"],
    ["A", "A"],
    ["a\u00a0b", "a b"],
  ])("reads %j as %j", (shown, value) => {
    expect(readExportCell(cellOf(`<td>${shown}</td>`))).toBe(value);
  });

  it("takes data-export-value before anything the cell shows, even when it is empty", () => {
    expect(readExportCell(cellOf(`<td data-export-value="">1,500</td>`))).toBeNull();
    expect(readExportCell(cellOf(`<td data-export-value="2,500"><input value="7"></td>`))).toBe(2500);
    expect(readExportCell(cellOf(`<td data-export-value=" ชาย ">♂</td>`))).toBe("ชาย");
  });

  it("reads the value of the first input or select, not the visible option text", () => {
    const select = cellOf(`<td>x<select><option value="A">คอร์ส A</option><option value="B">คอร์ส B</option></select></td>`);
    select.querySelector("select")!.value = "B";
    expect(readExportCell(select)).toBe("B");
    const input = cellOf(`<td><input value="1,200"><input value="9"></td>`);
    expect(readExportCell(input)).toBe(1200);
  });
});

describe("readBodyRows", () => {
  it("keeps the columns aligned under a cell spanning two rows and two columns", () => {
    expect(
      bodyRowsOf(`
        <tr><td>a</td><td rowspan="2" colspan="2">big</td><td>d</td></tr>
        <tr><td>e</td><td>h</td></tr>
        <tr><td>i</td><td>j</td><td>k</td><td>l</td></tr>`),
    ).toEqual([
      ["a", "big", null, "d"],
      ["e", null, null, "h"],
      ["i", "j", "k", "l"],
    ]);
  });

  it("fills covered positions at the end of a row and across several rows", () => {
    expect(
      bodyRowsOf(`
        <tr><td>1</td><td rowspan="3">x</td></tr>
        <tr><td>2</td></tr>
        <tr><td>3</td></tr>
        <tr><td>4</td><td>y</td></tr>`),
    ).toEqual([[1, "x"], [2, null], [3, null], [4, "y"]]);
  });

  it("leaves out cells and rows hidden in print; a hidden row still uses up a row span", () => {
    expect(
      bodyRowsOf(`
        <tr><td rowspan="3">g</td><td class="print:hidden">edit</td><td>a</td></tr>
        <tr class="print:hidden"><td>b</td></tr>
        <tr><td>c</td></tr>
        <tr><td>d</td><td>e</td></tr>`),
    ).toEqual([["g", "a"], [null, "c"], ["d", "e"]]);
  });
});

describe("collectPageTables", () => {
  it("collects only the tables inside main that are not hidden in print, named and numbered", () => {
    document.body.innerHTML = `
      <table><tbody><tr><td>outside main</td></tr></tbody></table>
      <main>
        <div class="print:hidden"><table><tbody><tr><td>bar</td></tr></tbody></table></div>
        <table><tbody><tr><td>1</td></tr></tbody></table>
        <table class="print:hidden"><tbody><tr><td>x</td></tr></tbody></table>
        <div class="rounded bg-white"><h2> นักกีฬาชาย </h2><div><table><tbody><tr><td>2</td></tr></tbody></table></div></div>
        <div class="bg-white"><h2>ทีม</h2><table data-export-title="ทีมทั้งหมด"><tbody><tr><td>3</td></tr></tbody></table></div>
        <div class="bg-white"><table><tbody><tr><td>4</td></tr></tbody></table></div>
        <div class="bg-white"><h2></h2><table><tbody><tr><td>5</td></tr></tbody></table></div>
      </main>`;
    expect(collectPageTables().map((t) => [t.name, t.rows])).toEqual([
      ["ตาราง 1", [[1]]],
      ["นักกีฬาชาย", [[2]]],
      ["ทีมทั้งหมด", [[3]]],
      ["ตาราง 4", [[4]]],
      ["", [[5]]],
    ]);
  });

  it("reads the last head row as headers and the body rows then the foot rows, without banner rows", () => {
    document.body.innerHTML = `
      <main><table>
        <thead>
          <tr><th colspan="4">กลุ่ม 1</th></tr>
          <tr><th>ลำดับ</th><th colspan="2" data-export-value="ชื่อ-สกุล">ชื่อ</th><th class="print:hidden">จัดการ</th><th> คะแนน </th></tr>
        </thead>
        <tbody>
          <tr><td colspan="4">ชาย</td></tr>
          <tr><td>1</td><td colspan="2">สมชาย</td><td class="print:hidden">✕</td><td>1,020</td></tr>
          <tr><td>ยังไม่มีข้อมูล</td></tr>
        </tbody>
        <tbody><tr><td>2</td><td>สมหญิง</td><td>ใจดี</td><td class="print:hidden">✕</td><td>-</td></tr></tbody>
        <tfoot><tr><td colspan="3">รวม</td><td>1,020</td></tr></tfoot>
      </table></main>`;
    expect(collectPageTables()).toEqual([
      {
        name: "ตาราง 1",
        headers: ["ลำดับ", "ชื่อ-สกุล", "", "คะแนน"],
        rows: [
          [1, "สมชาย", null, 1020],
          ["ยังไม่มีข้อมูล"],
          [2, "สมหญิง", "ใจดี", null],
          ["รวม", null, null, 1020],
        ],
      },
    ]);
  });

  it("gives a table without a head no headers and a page without main no tables", () => {
    document.body.innerHTML = `<main><table><tr><td>a</td></tr></table></main>`;
    expect(collectPageTables()).toEqual([{ name: "ตาราง 1", headers: [], rows: [["a"]] }]);
    document.body.innerHTML = `<table><tr><td>a</td></tr></table>`;
    expect(collectPageTables()).toEqual([]);
  });
});
