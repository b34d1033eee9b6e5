import { describe, expect, it } from "vitest";
import type { Prize } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import { cardRecord, courseGates, teamRecord } from "../scoring/test-cards";
import {
  allGateCodes,
  categoryGateInOneHits,
  defaultGateInOneEntry,
  gateInOneDay,
  gateInOneEntriesFromPrizes,
  gateInOneEntriesToPrizes,
  gateInOneEntryText,
  gateInOneFundingItems,
  gateInOneHits,
  gateSelectionLabel,
  hitPrizes,
  hitPrizeKind,
  hitPrizeText,
  toggleGateCode,
  type GateInOneEntry,
  type GateInOneHit,
} from "./gate-in-one";

const DAY = "2026-03-01";

function prize(extra: Partial<Prize>): Prize {
  return {
    id: "p",
    category: "บุคคล",
    name: "Gate in One",
    amount: 0,
    source: "budget",
    rankGroup: "gate-in-one",
    rank: null,
    recipient: null,
    gates: null,
    sheet: null,
    ...extra,
  };
}

function cash(amount: string, source: "budget" | "reserve", gates: string[] | null): GateInOneEntry {
  return { gates, kind: "cash", amount, source, detail: "" };
}

function item(detail: string, gates: string[] | null): GateInOneEntry {
  return { gates, kind: "item", amount: "", source: "reserve", detail };
}

describe("stored Gate-in-One rows and entries", () => {
  it("pays the default prize from the reserve at every gate while the category stored none", () => {
    const rows = [prize({ rankGroup: "male", rank: 1, name: "ชนะเลิศ" })];
    expect(gateInOneEntriesFromPrizes(rows, 200)).toEqual([defaultGateInOneEntry(200)]);
    expect(defaultGateInOneEntry(200)).toEqual(cash("200", "reserve", null));
  });

  it("reads each stored row as an entry, and the lone marker as none", () => {
    const rows = [
      prize({ amount: 500, source: "budget", gates: " B1, B2,,B3 " }),
      prize({ name: "ถ้วยรางวัล", source: "item", gates: "A1" }),
      prize({ rankGroup: "prize-sheet", name: "แผ่น 1", sheet: "แผ่น 1" }),
    ];
    expect(gateInOneEntriesFromPrizes(rows)).toEqual([cash("500", "budget", ["B1", "B2", "B3"]), item("ถ้วยรางวัล", ["A1"])]);
    expect(gateInOneEntriesFromPrizes([prize({ rankGroup: "gate-in-one-none", name: "ไม่มีรางวัล Gate in One" })])).toEqual([]);
  });

  it("stores no entry as the marker row, and entries as rows that read back the same", () => {
    expect(gateInOneEntriesToPrizes([])).toEqual([
      {
        name: "ไม่มีรางวัล Gate in One",
        amount: 0,
        source: "budget",
        rankGroup: "gate-in-one-none",
        rank: null,
        recipient: null,
        gates: null,
        sheet: null,
      },
    ]);
    const entries = [cash("700", "reserve", null), item("ไม้วู้ดบอล", ["A1", "B12"]), cash("", "budget", [])];
    const rows = gateInOneEntriesToPrizes(entries);
    expect(rows.map((r) => [r.name, r.amount, r.source, r.rankGroup, r.gates])).toEqual([
      ["Gate in One", 700, "reserve", "gate-in-one", null],
      ["ไม้วู้ดบอล", 0, "item", "gate-in-one", "A1,B12"],
      ["Gate in One", 0, "budget", "gate-in-one", ""], // refused by the store
    ]);
    const stored = rows.slice(0, 2).map((row) => prize({ ...row, rankGroup: row.rankGroup ?? null, gates: row.gates ?? null }));
    expect(gateInOneEntriesFromPrizes(stored)).toEqual([entries[0], item("ไม้วู้ดบอล", ["A1", "B12"])]);
  });
});

describe("gate selection", () => {
  it.each([
    [null, "ทุกเกท"],
    [[], "ยังไม่ได้เลือกเกท"],
    [["B7", "A1", "A5"], "A1, A5, B7"],
    [[...allGateCodes(12).slice(0, 12), "B7"], "คอร์ส A ทุกเกท, B7"],
    [allGateCodes(12).slice(12), "คอร์ส B ทุกเกท"],
    [["A13", "A2"], "A2"],
  ])("%j reads %j", (gates, label) => {
    expect(gateSelectionLabel(gates, 12)).toBe(label);
  });

  it("turns into every gate when each button has been pressed, and keeps course order", () => {
    let gates: string[] | null = [];
    for (const code of [...allGateCodes(3)].reverse()) gates = toggleGateCode(gates, code, 3);
    expect(gates).toBeNull();
    expect(toggleGateCode(null, "A2", 3)).toEqual(["A1", "A3", "B1", "B2", "B3"]);
    expect(toggleGateCode(["B1", "A3"], "A1", 3)).toEqual(["A1", "A3", "B1"]);
    expect(toggleGateCode(["A1"], "A1", 3)).toEqual([]);
  });
});

describe("the day's hits", () => {
  const somchai = athleteRecord({ id: "s", name: "สมชาย", province: "ลำปาง" });
  const kanya = athleteRecord({ id: "k", name: "กัญญา", sex: "female" });
  const teamOnly = athleteRecord({ id: "t", name: "ทีมเท่านั้น", matchType: "ทีม" });

  it("takes one-stroke gates of the date's cards of the category's athletes, ordered by name, course, gate", () => {
    const cards = [
      cardRecord({ athleteId: "s", matchDate: DAY, gates: [...courseGates("B", [4, 1]), ...courseGates("A", [1, 3, 1])] }),
      cardRecord({ athleteId: "k", matchDate: DAY, gates: courseGates("A", [2, 1]) }),
      cardRecord({ athleteId: "t", matchDate: DAY, gates: courseGates("A", [1]) }), // not entered in บุคคล
      cardRecord({ athleteId: "s", matchDate: "2026-03-02", gates: courseGates("A", [1]) }), // another day
      cardRecord({ athleteId: "nobody", matchDate: DAY, gates: courseGates("A", [1]) }),
    ];
    const hits = gateInOneHits(cards, [somchai, kanya, teamOnly], DAY, "บุคคล");
    expect(hits.map((h) => `${h.athlete.name} ${h.course}${h.gate}`)).toEqual([
      "กัญญา A2",
      "สมชาย A1",
      "สมชาย A3",
      "สมชาย B2",
    ]);
  });

  it("lists a pair's hits under the pair, with its first member's province, and a team's under the member", () => {
    const a = athleteRecord({ id: "m1", name: "ชาย", province: "ตาก", matchType: "คู่ผสม" });
    const pair = { ...teamRecord("p1", "คู่ที่ 1", [], "คู่ผสม"), members: [a] };
    const cards = [
      cardRecord({ athleteId: "m1", event: "คู่ผสม", teamId: "p1", matchDate: DAY, gates: courseGates("B", [1]) }),
      cardRecord({ athleteId: "m1", event: "ทีม", matchDate: DAY, gates: courseGates("A", [1]) }),
    ];
    const pairHits = categoryGateInOneHits("คู่ผสม", true, cards, [a], [pair], DAY);
    expect(pairHits.map((h) => [h.athlete.id, h.athlete.name, h.athlete.province, h.course, h.gate])).toEqual([
      ["p1", "คู่ที่ 1", "ตาก", "B", 1],
    ]);
    const member = { ...a, matchType: "ทีม" };
    expect(categoryGateInOneHits("ทีม", true, cards, [member], [], DAY).map((h) => h.athlete.name)).toEqual(["ชาย"]);
    expect(categoryGateInOneHits("ทีม", false, cards, [member], [], DAY)).toEqual([]);
  });
});

describe("what the hits earn and cost", () => {
  const hit = (course: string, gate: number, id = "a"): GateInOneHit => ({
    athlete: athleteRecord({ id, name: id }),
    course,
    gate,
  });
  const b1to6 = ["B1", "B2", "B3", "B4", "B5", "B6"];

  it("adds every covering cash entry per hit and funds each cash entry by the hits it covers", () => {
    const entries = [cash("200", "reserve", null), cash("500", "budget", b1to6), item(" ถ้วยรางวัล ", ["B3"])];
    const hits = [hit("B", 3, "a"), hit("A", 3, "a"), hit("B", 5, "b")];
    const prizes = hitPrizes(hits, entries);
    expect(prizes.map((p) => [p.cash, p.items])).toEqual([
      [700, ["ถ้วยรางวัล"]],
      [200, []],
      [700, []],
    ]);
    expect(gateInOneFundingItems(hits, entries)).toEqual([
      { amount: 600, source: "reserve" },
      { amount: 1000, source: "budget" },
    ]);
    expect(gateInOneDay(prizes)).toEqual({ cash: 1600, athletes: 2, items: 1 });
  });

  it.each([
    [700, ["ถ้วยรางวัล", "ไม้"], "ถ้วยรางวัล, ไม้"],
    [700, [], "เงินสด"],
    [0, [], null],
  ])("the list names the prize of a hit paying %j and %j as %j", (amount, items, kind) => {
    expect(hitPrizeKind(amount, items)).toBe(kind);
  });

  it.each([
    [700, ["ถ้วยรางวัล"], "700 บาท + ถ้วยรางวัล"],
    [1500, [], "1,500 บาท"],
    [0, ["", "ไม้"], "ไม้"],
    [0, [], "ไม่มีรางวัลที่เกทนี้"],
  ])("a hit paying %j and %j reads %j", (amount, items, text) => {
    expect(hitPrizeText(amount, items)).toBe(text);
  });

  it.each([
    [cash("1200", "reserve", null), "เงินสด 1,200 บาท/ครั้ง จ่ายจากเงินสำรอง"],
    [cash("", "budget", null), "เงินสด 0 บาท/ครั้ง จ่ายจากงบรางวัล"],
    [item("  ", null), "(ยังไม่ใส่รายละเอียด)"],
    [item(" ถ้วย ", null), "ถ้วย"],
  ])("entry %j reads %j", (entry, text) => {
    expect(gateInOneEntryText(entry)).toBe(text);
  });
});
