import { describe, expect, it } from "vitest";
import type { Athlete, PrizeConfig } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import {
  bahtFromPercent,
  budgetSheets,
  budgetTotals,
  categoryMoney,
  changedBudgetCategories,
  configToSave,
  defaultPrizeConfig,
  deleteSponsorQuestion,
  draftFromConfig,
  loadedBudget,
  percentFromBaht,
  percentSum,
  sponsorsToSave,
  unsavedParts,
  type BudgetDraft,
  type BudgetEdits,
} from "./budget-page";

function entrants(category: string, count: number): Athlete[] {
  return Array.from({ length: count }, (_, i) => athleteRecord({ id: `${category}${i}`, matchType: `${category}, อื่น` }));
}

function config(category: string, extra: Partial<PrizeConfig> = {}): PrizeConfig {
  return { ...defaultPrizeConfig("t1", category), id: `c-${category}`, ...extra };
}

function edits(drafts: Record<string, Partial<BudgetDraft>>, extra: Partial<BudgetEdits> = {}): BudgetEdits {
  const loaded = loadedBudget("t1", { configs: [], sponsors: [] }, undefined);
  const next = new Map(loaded.drafts);
  for (const [category, draft] of Object.entries(drafts)) next.set(category, { ...next.get(category)!, ...draft });
  return { ...loaded, drafts: next, ...extra };
}

describe("the pool and its split among categories", () => {
  const sponsorRows = [
    { name: "ร้าน ก", amount: "30000" },
    { name: "", amount: "20000" },
  ];

  it("counts every sponsor row, names or not, and what is left to divide", () => {
    const page = edits({ บุคคล: { sponsorAmount: "20000" }, ทีม: { sponsorAmount: "10000" } }, { sponsorRows });
    expect(budgetTotals(page, [])).toEqual({ pool: 50000, allocated: 30000, remaining: 20000, wholeEvent: 30000 });
    const filled = edits({ บุคคล: { sponsorAmount: "20000" }, ทีม: { sponsorAmount: String(10000 + 20000) } }, { sponsorRows });
    expect(budgetTotals(filled, []).remaining).toBe(0);
    const over = edits({ บุคคล: { sponsorAmount: "60000" } }, { sponsorRows });
    expect(budgetTotals(over, []).remaining).toBe(-10000);
  });

  it("makes a category's pot of its share and the fee of each person registered in it", () => {
    const draft = { sponsorAmount: "10000", feePerPerson: "500", bucketPercents: [] };
    expect(categoryMoney(draft, 50)).toEqual({ persons: 50, share: 10000, fee: 500, money: 35000 });
    expect(categoryMoney(undefined, 50).money).toBe(0);
    expect(categoryMoney({ ...draft, feePerPerson: "x" }, 50).money).toBe(10000);
  });
});

describe("a bucket's percentage and baht", () => {
  it.each([
    ["7000", 35000, "20"],
    ["1000", 35000, "2.8571"],
    ["", 35000, "0"],
  ])("%s baht of %d is %s %", (typed, money, percent) => {
    expect(percentFromBaht(typed, money)).toBe(percent);
  });

  it("shows the baht of a percentage to two places", () => {
    expect(bahtFromPercent("2.8571", 35000)).toBe("999.99");
    expect(bahtFromPercent("20", 35000)).toBe("7000");
  });

  it.each([
    [["20", "40", "10", "20", "10.005"], 100.01, false],
    [["20", "40", "10", "20", "10.004"], 100, true],
    [["", "abc", "100"], 100, true],
  ])("%j adds up to %d", (bucketPercents, sum, complete) => {
    expect(percentSum({ sponsorAmount: "", feePerPerson: "", bucketPercents })).toEqual({ sum, complete });
  });
});

describe("what is unsaved and what a save sends", () => {
  it("leaves a category that was never saved unmarked, with the default buckets", () => {
    const page = edits({});
    expect(unsavedParts(page)).toEqual([]);
    const buckets = page.configurations.get("บุคคล")!.buckets;
    expect(buckets.map((b) => [b.label, b.percentage, b.editable, b.removable])).toEqual([
      ["คืนเงินทุก ๆ คน", 20, true, false],
      ["รางวัล", 40, true, false],
      ["ปลายปี", 10, true, false],
      ["อาหาร", 20, true, false],
      ["สำรองไว้", 10, true, false],
    ]);
  });

  it("marks a fee typed with a leading zero and sends its number with the persons registered now", () => {
    const stored = config("บุคคล", { feePerPerson: 500, athleteCount: 3 });
    const loaded = loadedBudget("t1", { configs: [stored], sponsors: [] }, undefined);
    const draft = { ...loaded.drafts.get("บุคคล")!, feePerPerson: "0500" };
    const page = { ...loaded, drafts: new Map(loaded.drafts).set("บุคคล", draft) };
    expect(changedBudgetCategories(page)).toEqual(["บุคคล"]);
    const sent = configToSave(stored, draft, 7);
    expect([sent.feePerPerson, sent.athleteCount, sent.buckets[1]]).toEqual([
      500,
      7,
      { label: "รางวัล", percentage: 40, editable: true, removable: false },
    ]);
  });

  it("lists changed sponsors first, sends only filled rows, and keeps names as typed", () => {
    const sponsorRows = [
      { name: " ร้าน ก ", amount: "" },
      { name: " ", amount: "" },
      { name: "", amount: "500" },
    ];
    const page = edits({ ทีม: { feePerPerson: "300" } }, { sponsorRows });
    expect(unsavedParts(page)).toEqual(["ผู้สนับสนุน", "ทีม"]);
    expect(sponsorsToSave(sponsorRows)).toEqual([
      { name: " ร้าน ก ", amount: 0 },
      { name: "", amount: 500 },
    ]);
    expect(unsavedParts(edits({}, { sponsorRows: [{ name: "  ", amount: "" }] }))).toEqual([]);
  });
});

describe("a load", () => {
  it("lists configured types then stored categories, and puts kept drafts back where they still fit", () => {
    const configs = [config("เก่า"), config("ทีม", { buckets: [] })];
    const kept = {
      drafts: new Map([
        ["บุคคล", { ...draftFromConfig(defaultPrizeConfig("t1", "บุคคล")), feePerPerson: "300" }],
        ["ทีม", { sponsorAmount: "9", feePerPerson: "", bucketPercents: ["50"] }], // buckets no longer fit
      ]),
      sponsorRows: [],
    };
    const page = loadedBudget("t1", { configs, sponsors: [{ id: "s", name: "ร้าน", amount: 100 }] }, kept);
    expect([...page.drafts.keys()]).toEqual(["บุคคล", "ทีม", "คู่ผสม", "เก่า"]);
    expect(page.drafts.get("บุคคล")!.feePerPerson).toBe("300");
    expect(page.drafts.get("ทีม")).toEqual({ sponsorAmount: "0", feePerPerson: "0", bucketPercents: [] });
    expect(page.configurations.get("คู่ผสม")!.id).toBe("");
    expect(page.sponsorRows).toEqual([]);
    expect(loadedBudget("t1", { configs, sponsors: [{ id: "s", name: "ร้าน", amount: 100 }] }, undefined).sponsorRows).toEqual([
      { name: "ร้าน", amount: "100" },
    ]);
  });
});

describe("texts and export", () => {
  it.each([
    [{ name: " ร้าน ก ", amount: "1500" }, 'ลบผู้สนับสนุน "ร้าน ก" (1,500 บาท)?'],
    [{ name: "", amount: "0" }, 'ลบผู้สนับสนุน "แถวนี้" (0 บาท)?'],
    [{ name: "ร้าน", amount: "" }, 'ลบผู้สนับสนุน "ร้าน"?'],
    [{ name: " ", amount: "" }, null],
  ])("deleting %j asks %j", (row, question) => {
    expect(deleteSponsorQuestion(row)).toBe(question);
  });

  it("exports each category's money and split from the texts being edited", () => {
    const page = edits({ บุคคล: { sponsorAmount: "10000", feePerPerson: "500", bucketPercents: ["20", "", "x", "20", "10"] } });
    const [sheet] = budgetSheets(page, entrants("บุคคล", 50));
    expect(sheet.name).toBe("บุคคล");
    expect(sheet.headers).toEqual(["รายการ", "%", "จำนวนเงิน (บาท)"]);
    expect(sheet.rows).toEqual([
      ["ทุนสนับสนุน", null, 10000],
      ["ค่าสมัครต่อคน", null, 500],
      ["จำนวนคน", null, 50],
      ["ค่าสมัครรวม (500 × 50 คน)", null, 25000],
      ["รวมเงินของประเภท บุคคล", null, 35000],
      ["คืนเงินทุก ๆ คน", 20, 7000],
      ["รางวัล", 0, 0],
      ["ปลายปี", 0, 0],
      ["อาหาร", 20, 7000],
      ["สำรองไว้", 10, 3500],
    ]);
  });
});
