import { describe, expect, it } from "vitest";
import type { PrizeEditRow } from "./prize-rows";
import {
  addSheet,
  deletePrizeQuestion,
  deleteSheet,
  isCategoryCounts,
  linkTargetLabel,
  moveSheetToGroup,
  newPrizeRow,
  renameSheet,
  withLinkGroup,
  withLinkPlace,
} from "./prize-sheets";

function row(extra: Partial<PrizeEditRow>): PrizeEditRow {
  return { name: "รางวัล", amount: "100", source: "budget", link: "", recipient: "", sheet: "", ...extra };
}

describe("prize sheets", () => {
  it("moves the rows of the unnamed sheet onto แผ่น 1 at the first add, then appends the next free name", () => {
    const first = addSheet([""], [row({})]);
    expect(first).toEqual({ rows: [row({ sheet: "แผ่น 1" })], sheets: ["แผ่น 1", "แผ่น 2"], active: "แผ่น 2" });
    expect(addSheet(["แผ่น 1", "แผ่น 3"], []).sheets).toEqual(["แผ่น 1", "แผ่น 3", "แผ่น 4"]);
    expect(addSheet(["รุ่นอายุ", "แผ่น 3"], []).active).toBe("แผ่น 4");
  });

  it("renames in place with the rows, and refuses a clash, spaces or the same name", () => {
    const rows = [row({ sheet: "แผ่น 1" }), row({ sheet: "แผ่น 2" })];
    expect(renameSheet(["แผ่น 1", "แผ่น 2"], rows, "แผ่น 1", "  ทั่วไป ")).toEqual({
      rows: [row({ sheet: "ทั่วไป" }), row({ sheet: "แผ่น 2" })],
      sheets: ["ทั่วไป", "แผ่น 2"],
      active: "ทั่วไป",
    });
    expect(renameSheet(["แผ่น 1", "แผ่น 2"], rows, "แผ่น 1", "แผ่น 2")).toEqual({ clash: 'มีแผ่นชื่อ "แผ่น 2" อยู่แล้ว' });
    expect(renameSheet(["แผ่น 1"], rows, "แผ่น 1", "   ")).toBeNull();
    expect(renameSheet(["แผ่น 1"], rows, "แผ่น 1", " แผ่น 1")).toBeNull();
  });

  it("deletes a sheet with its rows and shows the first one left", () => {
    const rows = [row({ sheet: "แผ่น 1" }), row({ sheet: "แผ่น 2" })];
    expect(deleteSheet(["แผ่น 1", "แผ่น 2"], rows, "แผ่น 1")).toEqual({
      rows: [row({ sheet: "แผ่น 2" })],
      sheets: ["แผ่น 2"],
      active: "แผ่น 2",
    });
  });
});

describe("prize rows of a sheet", () => {
  it("adds the place after a linked last row, else an empty row", () => {
    expect(newPrizeRow([row({ link: "male:3" })], "แผ่น 1")).toEqual(
      row({ name: "อันดับ 4", link: "male:4", amount: "", sheet: "แผ่น 1" }),
    );
    expect(newPrizeRow([row({ link: "male:3" }), row({})], "")).toEqual(row({ name: "", amount: "" }));
    expect(newPrizeRow([], "")).toEqual(row({ name: "", amount: "" }));
  });

  it("keeps the place when the group changes, and makes an empty or zero place the first", () => {
    expect(withLinkGroup(row({ link: "male:4" }), "female@u54").link).toBe("female@u54:4");
    expect(withLinkGroup(row({ recipient: "ร้าน" }), "male")).toEqual(row({ link: "male:1", recipient: "ร้าน" }));
    expect(withLinkGroup(row({ link: "male:4" }), "").link).toBe("");
    expect(withLinkPlace(row({ link: "male:4" }), "0").link).toBe("male:1");
    expect(withLinkPlace(row({ link: "male:4" }), "").link).toBe("male:1");
    expect(withLinkPlace(row({ link: "male:4" }), "12").link).toBe("male:12");
  });

  it("moves only the sheet's linked rows to another group", () => {
    const rows = [row({ link: "male:2" }), row({}), row({ link: "male:1", sheet: "อื่น" })];
    expect(moveSheetToGroup(rows, "", "female").map((r) => r.link)).toEqual(["female:2", "", "male:1"]);
  });

  it.each([
    [{ name: " ชนะเลิศ ", amount: "" }, 'ลบรางวัล "ชนะเลิศ"?'],
    [{ name: " ", amount: "0" }, 'ลบรางวัล "แถวนี้"?'],
    [{ name: "", amount: "" }, null],
  ])("deleting %j asks %j", (fields, question) => {
    expect(deletePrizeQuestion(fields)).toBe(question);
  });

  it("names the link targets unless there is only one", () => {
    const groups = [{ key: "all", label: "รวม" }];
    expect(linkTargetLabel("all", groups, ["all"])).toBe("อันดับ");
    expect(linkTargetLabel("all@u54", groups, ["all", "all@u54"])).toBe("อันดับ รวม รุ่นอายุ 54 ปีลงมา");
  });
});

describe("category counts", () => {
  it.each([
    [{ บุคคล: "2" }, true],
    [{}, true],
    [{ บุคคล: 2 }, false],
    [["2"], false],
    [null, false],
  ])("stored %j is a count record: %j", (stored, accepted) => {
    expect(isCategoryCounts(stored)).toBe(accepted);
  });
});
