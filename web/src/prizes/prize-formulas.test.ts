import { afterEach, describe, expect, it } from "vitest";
import { builtInAppConfig, uiConfig } from "../domain/config";
import type { FormulaPrize, PrizeFormula } from "../domain/records";
import {
  applyPrizeFormula,
  builtInPrizeFormulas,
  expandPrizeFormula,
  isGateInOneFormulaPrize,
  type PrizeFormulaContext,
} from "./prize-formulas";
import type { PrizeEditRow } from "./prize-rows";

afterEach(() => {
  uiConfig.cashRoundingStep = builtInAppConfig().cashRoundingStep;
});

const { awardsTop5Percents, awardsRankPercents } = builtInAppConfig();
const men = { key: "male", label: "ชาย" };
const women = { key: "female", label: "หญิง" };

function context(extra: Partial<PrizeFormulaContext> = {}): PrizeFormulaContext {
  return {
    groups: [
      { ...men, bonusPot: 10000 },
      { ...women, bonusPot: 5600 },
    ],
    prizeBudget: 15600,
    reserveBudget: 3500,
    perCategoryBudget: null,
    ...extra,
  };
}

function prize(extra: Partial<FormulaPrize>): FormulaPrize {
  return { name: "รางวัล", rank: null, sex: null, percent: null, amount: null, source: "budget", ...extra };
}

function formula(...prizes: FormulaPrize[]): PrizeFormula {
  return { name: "สูตร", prizes };
}

function amounts(rows: PrizeEditRow[]): number[] {
  return rows.map((row) => Number(row.amount));
}

describe("builtInPrizeFormulas", () => {
  it("offers Top 5 and Top 10 per sex in a split category", () => {
    const formulas = builtInPrizeFormulas([men, women], awardsTop5Percents, awardsRankPercents);
    expect(formulas.map((f) => f.name)).toEqual(["Top 5 ชาย", "Top 5 หญิง", "Top 10 ชาย", "Top 10 หญิง"]);
    expect(formulas[1].prizes[0]).toEqual({
      name: "อันดับ 1",
      rank: 1,
      sex: "female",
      percent: 35,
      amount: null,
      source: "budget",
    });
  });

  it("offers plain Top 5 and Top 10 for every place of a single group", () => {
    const formulas = builtInPrizeFormulas([{ key: "all", label: "รวม" }], awardsTop5Percents, awardsRankPercents);
    expect(formulas.map((f) => f.name)).toEqual(["Top 5", "Top 10"]);
    expect(formulas[1].prizes.map((p) => [p.rank, p.sex, p.percent])[9]).toEqual([10, "each", 4]);
  });
});

describe("expandPrizeFormula", () => {
  const top5Men = builtInPrizeFormulas([men, women], awardsTop5Percents, [])[0];

  it.each([
    [10000, [3500, 2600, 1700, 1200, 1000]],
    [9990, [3480, 2580, 1680, 1180, 980]],
    [5600, [1960, 1440, 940, 660, 560]],
  ])("pays Top 5 ชาย from a men's prize money of %d", (bonusPot, expected) => {
    const rows = expandPrizeFormula(top5Men, context({ groups: [{ ...men, bonusPot }, { ...women, bonusPot: 0 }] }));
    expect(rows.map((row) => [row.name, row.link])).toEqual([1, 2, 3, 4, 5].map((n) => [`อันดับ ${n} ชาย`, `male:${n}`]));
    expect(amounts(rows)).toEqual(expected);
  });

  it("gives each group a row for a prize of either sex, and one row for a sex the category lacks", () => {
    const each = prize({ name: "ชนะเลิศ", rank: 1, sex: "each", percent: 10 });
    expect(expandPrizeFormula(formula(each), context()).map((row) => [row.name, row.link, row.amount])).toEqual([
      ["ชนะเลิศ ชาย", "male:1", "1000"],
      ["ชนะเลิศ หญิง", "female:1", "560"],
    ]);
    const single = context({ groups: [{ key: "all", label: "รวม", bonusPot: 2000 }] });
    const female = prize({ name: "ชนะเลิศ", rank: 1, sex: "female", percent: 10 });
    expect(expandPrizeFormula(formula(female), single).map((row) => [row.name, row.link, row.amount])).toEqual([
      ["ชนะเลิศ", "all:1", "200"],
    ]);
  });

  it.each([
    ["an unranked budget prize takes the whole prize budget", prize({ percent: 10 }), {}, 1560],
    ["a reserve prize takes the reserve", prize({ percent: 10, source: "reserve" }), {}, 340],
    ["a shared budget replaces the prize budget", prize({ percent: 10 }), { perCategoryBudget: 14000 / 3 }, 460],
    ["a shared budget replaces a group's money", prize({ rank: 1, sex: "male", percent: 10 }), { perCategoryBudget: 5000 }, 500],
    ["a shared budget leaves a reserve prize alone", prize({ percent: 10, source: "reserve" }), { perCategoryBudget: 5000 }, 340],
    ["a fixed amount stays whatever the budget", prize({ percent: 10, amount: 777 }), {}, 777],
    ["neither amount nor percent pays nothing", prize({}), {}, 0],
  ])("%s", (_, formulaPrize, extra, expected) => {
    const rows = expandPrizeFormula(formula(formulaPrize), context(extra));
    expect(amounts(rows)).toEqual([expected]);
    expect(rows[0]).toMatchObject({ recipient: "", sheet: "" });
  });

  it("floors a percent amount to whole baht when there is no cash step", () => {
    uiConfig.cashRoundingStep = 0;
    expect(expandPrizeFormula(formula(prize({ percent: 50 })), context({ prizeBudget: 2469 }))[0].amount).toBe("1234");
  });

  it("skips an unranked Gate-in-One prize but expands a ranked one", () => {
    const rows = expandPrizeFormula(
      formula(prize({ name: "Gate in One", amount: 200 }), prize({ name: "GATEINONE", rank: 2, sex: "male", amount: 50 })),
      context(),
    );
    expect(rows.map((row) => [row.name, row.link])).toEqual([["GATEINONE ชาย", "male:2"]]);
  });
});

describe("isGateInOneFormulaPrize", () => {
  it.each([
    ["Gate in One", null, true],
    ["รางวัล gate  IN\tone", null, true],
    ["GATEINONE", null, true],
    ["Gate in One", 1, false],
    ["Gate one", null, false],
  ])("%j with rank %j", (name, rank, expected) => {
    expect(isGateInOneFormulaPrize({ name, rank })).toBe(expected);
  });
});

describe("applyPrizeFormula", () => {
  const top = formula(prize({ name: "ชนะเลิศ", rank: 1, sex: "male", amount: 1000 }));
  const row = (name: string, sheet: string): PrizeEditRow => ({
    name,
    amount: "1",
    source: "budget",
    link: "",
    recipient: "",
    sheet,
  });
  const rows = [row("a", "แผ่น 1"), row("b", "แผ่น 2"), row("c", "แผ่น 1")];

  it("replaces the active sheet's rows after the other sheets' rows, once confirmed", () => {
    const questions: string[] = [];
    const result = applyPrizeFormula(top, rows, "แผ่น 1", true, context(), (question) => {
      questions.push(question);
      return true;
    });
    expect(questions).toEqual(['ล้างรายการรางวัลเดิมในแผ่น "แผ่น 1"ทั้งหมด แล้วสร้างใหม่จากสูตร "สูตร"?']);
    expect(result?.map((r) => [r.name, r.sheet, r.link])).toEqual([
      ["b", "แผ่น 2", ""],
      ["ชนะเลิศ ชาย", "แผ่น 1", "male:1"],
    ]);
  });

  it("changes nothing when the question is declined", () => {
    const question = (text: string) => {
      expect(text).toBe('ล้างรายการรางวัลเดิมทั้งหมด แล้วสร้างใหม่จากสูตร "สูตร"?');
      return false;
    };
    expect(applyPrizeFormula(top, [row("a", "")], "", false, context(), question)).toBeNull();
  });

  it("asks nothing when the active sheet is empty", () => {
    const result = applyPrizeFormula(top, rows, "แผ่น 3", true, context(), () => {
      throw new Error("asked");
    });
    expect(result?.map((r) => r.name)).toEqual(["a", "b", "c", "ชนะเลิศ ชาย"]);
  });
});
