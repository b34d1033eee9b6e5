import { describe, expect, it } from "vitest";
import type { PrizeConfig } from "../domain/records";
import { athleteRecord, tournamentRecord } from "../domain/test-fixtures";
import { cardRecord, courseGates } from "../scoring/test-cards";
import { NO_CHANGES, withChange } from "./awards-changes";
import { categoryRanking, categoryView, financeSheet, type AwardsLists } from "./awards-view";
import { defaultPrizeConfig } from "./budget-page";

const DAY = "2026-03-01";

function lists(extra: Partial<AwardsLists> = {}): AwardsLists {
  const men = Array.from({ length: 30 }, (_, i) => athleteRecord({ id: `m${i}`, name: `ชาย${i}` }));
  const women = Array.from({ length: 20 }, (_, i) => athleteRecord({ id: `f${i}`, name: `หญิง${i}`, sex: "female" }));
  const config: PrizeConfig = { ...defaultPrizeConfig("t1", "บุคคล"), sponsorAmount: 10000, feePerPerson: 500 };
  return {
    athletes: [...men, ...women],
    practiceRounds: [],
    results: [cardRecord({ athleteId: "m0", matchDate: DAY, gates: courseGates("A", [1, 4, 1]) })],
    teams: [],
    matchDates: [DAY],
    configs: [config],
    prizes: [],
    ...extra,
  };
}

describe("the finance sheet of a category", () => {
  it("lists the money's sources, the buckets, what prizes and hits use of budget and reserve, and the refunds", () => {
    // Prize budget 14,000 (40 % of 35,000); reserve 3,500. A 14,500 budget row needs 500 of the
    // reserve; the default Gate-in-One prize pays 200 from the reserve for each of the two hits.
    const changes = withChange(NO_CHANGES, "drafts", "บุคคล", [
      { name: "ชนะเลิศ", amount: "14500", source: "budget", link: "male:1", recipient: "", sheet: "" },
    ]);
    const loaded = lists();
    const ranking = categoryRanking(loaded, tournamentRecord(), "บุคคล", DAY);
    const view = categoryView(loaded, changes, [], ranking, "บุคคล", DAY, undefined);
    expect(view.gateInOneFunding).toEqual({ budget: 0, reserve: 400 });
    expect(view.rowFunding).toEqual([{ fromBudget: 14000, fromReserve: 500 }]);
    const sheet = financeSheet(view);
    expect(sheet.name).toBe("การแบ่งเงิน บุคคล");
    expect(sheet.rows).toEqual([
      ["ทุนสนับสนุน", null, 10000],
      ["ค่าสมัคร 500 × 50 คน", null, 25000],
      ["เงินรวม", null, 35000],
      ["Gate in One 2 ครั้ง (เงินสด)", null, 400],
      ["คืนเงินทุก ๆ คน", 20, 7000],
      ["รางวัล", 40, 14000],
      ["ปลายปี", 10, 3500],
      ["อาหาร", 20, 7000],
      ["สำรองไว้", 10, 3500],
      ["งบรางวัล — ใช้ไป", null, 14000],
      ["งบรางวัล — คงเหลือ", null, 0],
      ["เงินสำรอง — สมทบงบรางวัล", null, 500],
      ["เงินสำรอง — จ่ายรางวัลโดยตรง", null, 400],
      ["เงินสำรอง — คงเหลือ", null, 2600],
      ["เงินคืนต่อคน ชาย", null, 140],
      ["เงินคืนต่อคน หญิง", null, 140],
    ]);
  });

  it("has zeros, no Gate-in-One row and no entries in force for an unscored category without configuration", () => {
    const view = categoryView(lists({ configs: [] }), NO_CHANGES, [], () => null, "อื่น", DAY, "2");
    expect([view.scored, view.entries, view.hits, view.budgets.perCategoryBudget]).toEqual([false, [], [], 0]);
    expect(financeSheet(view).rows.slice(0, 4)).toEqual([
      ["ทุนสนับสนุน", null, 0],
      ["ค่าสมัคร 0 × 0 คน", null, 0],
      ["เงินรวม", null, 0],
      ["งบรางวัล — ใช้ไป", null, 0],
    ]);
  });
});
