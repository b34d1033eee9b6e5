import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import type { PotGroupMoney } from "./prize-pot";
import type { PrizeEditRow } from "./prize-rows";
import type { RankedWinner, WinnerRanking } from "./winner-ranking";
import {
  announcementSections,
  isPrintDivisions,
  prizeForPlace,
  prizeListSections,
  recipientText,
  refundSummary,
  togglePrintDivision,
  winnerRows,
} from "./winner-rows";

const MEN: PotGroupMoney = { key: "male", label: "ชาย", count: 20, bonusPot: 8000, refundPerPerson: 140 };
const WOMEN: PotGroupMoney = { key: "female", label: "หญิง", count: 10, bonusPot: 4000, refundPerPerson: 160 };
const ALL: PotGroupMoney = { key: "all", label: "รวม", count: 8, bonusPot: 4000, refundPerPerson: 200 };

function winner(id: string): RankedWinner {
  return { athlete: athleteRecord({ id, name: id }), total: 90, handicap: 0, netScore: 90, gates: [], tieNote: null };
}

/** `count` winners named key-1, key-2, ... for each listed key; other keys rank nobody. */
function rankingOf(counts: Record<string, number | string[]>): WinnerRanking {
  return (key) => {
    const entry = counts[key];
    if (entry === undefined) return [];
    const ids = typeof entry === "number" ? Array.from({ length: entry }, (_, i) => `${key}-${i + 1}`) : entry;
    return ids.map(winner);
  };
}

const noRanking: WinnerRanking = () => null;

function linked(link: string, amount: string, extra: Partial<PrizeEditRow> = {}): PrizeEditRow {
  return { name: `อันดับ ${link}`, amount, source: "budget", link, recipient: "", sheet: "", ...extra };
}

const places = (rows: ReturnType<typeof winnerRows>, key: string) =>
  rows.filter((r) => r.group.key === key && !r.byDivision).map((r) => r.rank);

describe("winnerRows", () => {
  it("lists each group to the top places or the furthest linked place, as far as it has entries", () => {
    const rows = [linked("male:12", "500")];
    const twelve = winnerRows([MEN, WOMEN], rows, rankingOf({ male: 12, female: 15 }), "");
    expect(places(twelve, "male")).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    expect(places(twelve, "female")).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    expect(places(winnerRows([MEN, WOMEN], rows, rankingOf({ male: 9, female: 15 }), ""), "male")).toEqual([
      1, 2, 3, 4, 5, 6, 7, 8, 9,
    ]);
  });

  it("lists every place without a name, each with the full refund, where the category has no rankings", () => {
    const rows = winnerRows([ALL], [linked("all:11", "100")], noRanking, "");
    expect(rows.map((r) => [r.rank, r.row, r.refund])).toEqual(
      Array.from({ length: 11 }, (_, i) => [i + 1, null, 200]),
    );
  });

  it("refunds a person once: on the overall row, not again on a division row", () => {
    const ranking = rankingOf({ male: ["ก", "ข"], "male@u54": ["ก", "ค"], "male@o55": ["ข"] });
    const rows = [linked("male:1", "3000"), linked("male@u54:1", "1000"), linked("male@u54:2", "0"), linked("female@o55:1", "500")];
    const listed = winnerRows([MEN], rows, ranking, "");
    const division = listed.filter((r) => r.byDivision);
    // u54 place 2 carries no money and o55 place 1 is only linked for the women: neither is listed.
    expect(division.map((r) => [r.key, r.rank, r.row?.athlete.id, r.refund])).toEqual([["male@u54", 1, "ก", 0]]);
    expect(listed.filter((r) => !r.byDivision).map((r) => [r.row?.athlete.id, r.refund])).toEqual([
      ["ก", 140],
      ["ข", 140],
    ]);
  });

  it("ranks only the chosen division and lists no division part", () => {
    const rows = [linked("male@u54:1", "1000")];
    const listed = winnerRows([MEN], rows, rankingOf({ male: 5, "male@u54": 2 }), "u54");
    expect(listed.map((r) => [r.key, r.rank, r.byDivision])).toEqual([
      ["male@u54", 1, false],
      ["male@u54", 2, false],
    ]);
  });

  it("refunds a pair or team once per row of its own, beside its prize", () => {
    const rows = [linked("all:1", "3000"), linked("all:1", "500", { sheet: "แผ่น 2" })];
    const [first] = winnerRows([ALL], rows, rankingOf({ all: ["ทีมเอ"] }), "");
    expect(prizeForPlace(rows, first.key, first.rank) + first.refund).toBe(3700);
  });
});

describe("money texts of the winners view", () => {
  it.each([
    [[MEN, { ...WOMEN, refundPerPerson: 140 }], "140 บาท"],
    [[MEN, WOMEN], "ชาย 140 · หญิง 160 บาท"],
    [[], "0 บาท"],
  ])("refund per person of %#", (groups, text) => {
    expect(refundSummary(groups)).toBe(text);
  });
});

describe("print divisions", () => {
  it.each([
    [undefined, false],
    [[], false],
    ["u54", false],
    [[1], false],
    [["u54", "all"], true],
  ])("stored %j is a division list: %j", (stored, accepted) => {
    expect(isPrintDivisions(stored)).toBe(accepted);
  });

  it("keeps the configured order, drops unknown keys and never unticks the last one", () => {
    expect(togglePrintDivision(["u69", "gone"], "all")).toEqual(["all", "u69"]);
    expect(togglePrintDivision(["all", "u54"], "all")).toEqual(["u54"]);
    expect(togglePrintDivision(["u54"], "u54")).toBeNull();
  });
});

describe("announcementSections", () => {
  it("prints the overall sections, then each chosen division's, each as far as its ranking goes", () => {
    const ranking = rankingOf({ male: 12, female: 3, "male@u54": 2, "female@u54": 1 });
    const rows = [linked("male:12", "0"), linked("female@u54:1", "400")];
    const sections = announcementSections([MEN, WOMEN], rows, ranking, ["all", "u54"]);
    expect(sections.map((s) => [s.title, s.rows.length, s.hasPrize])).toEqual([
      ["อันดับรวมทุกรุ่น — ชาย", 12, false],
      ["อันดับรวมทุกรุ่น — หญิง", 3, false],
      ["รุ่นอายุ 54 ปีลงมา — ชาย", 2, false],
      ["รุ่นอายุ 54 ปีลงมา — หญิง", 1, true],
    ]);
  });

  it("prints nothing for a group nobody is ranked in, and names an unknown division by its key", () => {
    const sections = announcementSections([MEN, WOMEN], [], rankingOf({ "male@gone": 1 }), ["gone"]);
    expect(sections.map((s) => s.title)).toEqual(["gone — ชาย"]);
  });
});

describe("the printed prize list of a sheet", () => {
  it("groups the rows by link target in place order, the unlinked ones last, and leaves out other groups", () => {
    const ranking = rankingOf({ male: ["สมชาย"] });
    const rows = [
      linked("", "200", { name: "น้ำใจ", recipient: " ร้านค้า " }),
      linked("male:2", "700"),
      linked("female:1", "900"), // not a link target of this category
      linked("male:1", "1000"),
      linked("", "100", { name: "ขวัญใจ" }),
    ];
    const sections = prizeListSections(rows, ["male", "male@u54"], [MEN, WOMEN], "บุคคล", ranking);
    expect(
      sections.map((s) => [s.title, s.rows.map((r) => [r.place, r.row.name, recipientText(r.row, ranking)])]),
    ).toEqual([
      [
        "รางวัลชาย",
        [
          [1, "อันดับ male:1", "สมชาย"],
          [2, "อันดับ male:2", "-"],
        ],
      ],
      [
        "รางวัลพิเศษ",
        [
          [1, "น้ำใจ", "ร้านค้า"],
          [2, "ขวัญใจ", "-"],
        ],
      ],
    ]);
    expect(prizeListSections(rows.slice(1, 4), ["all"], [ALL], "ทีม", ranking)).toEqual([]);
    expect(prizeListSections([linked("all:1", "5")], ["all"], [ALL], "ทีม", ranking)[0].title).toBe("รางวัล ทีม");
  });
});
