import { describe, expect, it } from "vitest";
import type { Prize, PrizeInput } from "../domain/records";
import {
  editRowToPrizeInput,
  parsePrizeLink,
  prizeToEditRow,
  sheetMarkerRows,
  storedPrizeRows,
  storedSheetNames,
  type PrizeEditRow,
} from "./prize-rows";

function editRow(extra: Partial<PrizeEditRow>): PrizeEditRow {
  return { name: "ชนะเลิศ", amount: "1000", source: "budget", link: "", recipient: "", sheet: "", ...extra };
}

/** What get_prizes answers for a row save_prizes stored. */
function stored(input: PrizeInput, id = "p"): Prize {
  return {
    id,
    category: "บุคคล",
    name: input.name,
    amount: input.amount,
    source: input.source,
    rankGroup: input.rankGroup ?? null,
    rank: input.rank ?? null,
    recipient: input.recipient ?? null,
    gates: input.gates ?? null,
    sheet: input.sheet ?? null,
  };
}

describe("parsePrizeLink", () => {
  it.each([
    ["male:1", { group: "male", rank: 1 }],
    ["female@u54:2", { group: "female@u54", rank: 2 }],
    ["male:0", null],
    ["male", null],
    [":3", null],
    ["male:x", null],
    ["", null],
  ])("%j", (link, expected) => {
    expect(parsePrizeLink(link)).toEqual(expected);
  });
});

describe("prize row codecs", () => {
  it.each([
    ["an unlinked row with a recipient", editRow({ recipient: "ร้านค้า", source: "reserve" })],
    ["a linked row", editRow({ link: "all@u54:3" })],
    ["a row on a named sheet", editRow({ link: "female:2", sheet: "แผ่น 2" })],
    ["a row of amount 0", editRow({ amount: "0" })],
  ])("round-trips %s through the stored form", (_, row) => {
    expect(prizeToEditRow(stored(editRowToPrizeInput(row)))).toEqual(row);
  });

  it("sends a linked row without its typed recipient, the unnamed sheet as null and no gates", () => {
    const input = editRowToPrizeInput(editRow({ link: "male:1", recipient: "ค้างไว้" }));
    expect(input).toEqual({
      name: "ชนะเลิศ",
      amount: 1000,
      source: "budget",
      rankGroup: "male",
      rank: 1,
      recipient: null,
      sheet: null,
    });
  });

  it.each([
    ["", 0],
    ["abc", 0],
    ["1234.5", 1234.5],
  ])("sends the amount text %j as %d", (amount, value) => {
    expect(editRowToPrizeInput(editRow({ amount, link: "male:0" }))).toMatchObject({
      amount: value,
      rankGroup: null,
      rank: null,
    });
  });

  it("reads a stored row with place 0 as unlinked, and any unknown source as the budget", () => {
    const prize = stored({ name: "x", amount: 5, source: "other", rankGroup: "male", rank: 0 });
    expect(prizeToEditRow(prize)).toEqual({
      name: "x",
      amount: "5",
      source: "budget",
      link: "",
      recipient: "",
      sheet: "",
    });
  });
});

describe("sheets of a stored category", () => {
  const prizes: Prize[] = [
    stored({ name: "แจกัน", amount: 0, source: "reserve", rankGroup: "gate-in-one", gates: "A1" }),
    stored({ name: "อันดับ 1", amount: 500, source: "budget", rankGroup: "male", rank: 1, sheet: "ชาย" }),
    ...sheetMarkerRows(["พิเศษ", "ชาย"]).map((marker) => stored(marker)),
    stored({ name: "ของขวัญ", amount: 100, source: "budget", recipient: "ก" }),
    stored({ name: "ไม่มีรางวัล Gate in One", amount: 0, source: "budget", rankGroup: "gate-in-one-none" }),
  ];

  it("lists only the prize rows, in stored order", () => {
    expect(storedPrizeRows(prizes).map((row) => row.name)).toEqual(["อันดับ 1", "ของขวัญ"]);
  });

  it("names the marked sheets first, then those the rows name, each once", () => {
    expect(storedSheetNames(prizes)).toEqual(["พิเศษ", "ชาย", ""]);
    expect(storedSheetNames([])).toEqual([]);
  });

  it("writes no marker for a category with only the unnamed sheet", () => {
    expect(sheetMarkerRows([""])).toEqual([]);
  });

  it("writes one marker per sheet, the unnamed one under its label", () => {
    expect(sheetMarkerRows(["", "แผ่น 2"])).toEqual([
      { name: "รายการรางวัล", amount: 0, source: "budget", rankGroup: "prize-sheet", rank: null, recipient: null, gates: null, sheet: null },
      { name: "แผ่น 2", amount: 0, source: "budget", rankGroup: "prize-sheet", rank: null, recipient: null, gates: null, sheet: "แผ่น 2" },
    ]);
  });
});
