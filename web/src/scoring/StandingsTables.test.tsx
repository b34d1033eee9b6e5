// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import { collectPageTables } from "../export/table-collection";
import { drawEveryRow } from "../paper/every-row";
import { PairStandingsTable } from "./PairStandingsTable";
import { RankBadge } from "./RankBadge";
import { rankPairs } from "./ranking-engine";
import { TeamStandingsTable } from "./TeamStandingsTable";
import { rankTeams } from "./team-ranking";
import { course12, fullCard, teamRecord } from "./test-cards";

// The rows as the export and paper see them: every row drawn, until the test ends.
let releaseRows = () => {};
afterEach(() => {
  act(() => releaseRows());
  cleanup();
});
// The tables measure their texts on a canvas, which jsdom does not draw: every text measures 0.
beforeAll(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});

const TEAM = "ทีม";
const DATE = "2024-05-01";

function memberCard(athleteId: string, b: Record<number, number> = {}) {
  return fullCard({ id: `c-${athleteId}`, athleteId, event: TEAM, matchDate: DATE }, {}, b);
}

function team(id: string, name: string, members: string[], provinces: string[] = []) {
  const record = teamRecord(id, name, members, TEAM);
  record.members = record.members.map((m, i) => ({ ...m, province: provinces[i] ?? "" }));
  return record;
}

function inMain(ui: React.ReactElement) {
  const { container } = render(<main>{ui}</main>);
  act(() => {
    releaseRows = drawEveryRow();
  });
  return { container, sheets: collectPageTables() };
}

describe("TeamStandingsTable", () => {
  // Teams of two counting the best 2: ข and ก tie at every gate (1, 1), ค is third, ง lacks a card.
  const teams = [
    team("t1", "ข", ["b1", "b2"], ["ชลบุรี", "ข"]),
    team("t2", "ก", ["a1", "a2"], [" ระยอง ", "ระยอง"]),
    team("t3", "ค", ["c1", "c2"]),
    team("t4", "ง", ["d1", "d2"]),
  ];
  const cards = [
    memberCard("b1"),
    memberCard("b2"),
    memberCard("a1"),
    memberCard("a2"),
    memberCard("c1", { 12: 5 }),
    memberCard("c2"),
    memberCard("d1"),
    { ...memberCard("d2"), gates: course12("A") },
  ];
  const standings = rankTeams(teams, cards, TEAM, DATE, 2);

  it("shares the rank of fully tied teams, marks them, and exports one aligned row per member and summary", () => {
    const {
      container,
      sheets: [sheet],
    } = inMain(<TeamStandingsTable standings={standings} title="อันดับทีม" count={2} emptyText="ยังไม่มีทีม" />);
    expect(sheet.name).toBe("อันดับทีม");
    // The province column is hidden on paper, so it is not exported either.
    expect(sheet.headers).toEqual(["อันดับ", "ทีม / จังหวัด", "ที่", "ชื่อ-สกุล", "คอร์ส A", "คอร์ส B", "คะแนน", "คะแนนทีม"]);
    const tie = "คะแนนเท่ากัน · เสมอ — ผู้เล่นที่นับคะแนนเท่ากันทุกคนทุกเกท";
    expect(sheet.rows.slice(0, 3)).toEqual([
      [1, `ก (ระยอง) · ${tie}`, 1, "a1", 48, 48, 96, 96],
      [null, null, 2, "a2", 48, 48, 96, 96],
      [null, null, "รวม 2 คนที่น้อยที่สุด", null, null, null, null, 192],
    ]);
    expect(sheet.rows[3].slice(0, 2)).toEqual([1, `ข (ชลบุรี) · ${tie}`]);
    expect(sheet.rows[6].slice(0, 2)).toEqual([3, "ค"]);
    // No score: no rank, the member with a complete card still counts, the other shows "-".
    expect(sheet.rows.slice(9)).toEqual([
      [null, "ง", 1, "d1", 48, 48, 96, 96],
      [null, null, 2, "d2รอคอร์ส B", 48, null, null, null],
      [null, null, "คะแนนไม่ครบ 2 คน", null, null, null, null, null],
    ]);
    expect(container.textContent).toContain("เสมอ");
    expect(container.querySelectorAll("tbody")).toHaveLength(4);
  });

  it("shows the empty text across all nine columns and exports no row", () => {
    const {
      sheets: [sheet],
    } = inMain(<TeamStandingsTable standings={[]} title="อันดับทีม" count={4} emptyText="ยังไม่มีทีม" />);
    expect(document.querySelector("td")?.colSpan).toBe(9);
    expect(document.querySelector("td")?.textContent).toBe("ยังไม่มีทีม");
    expect(sheet.rows).toEqual([]);
  });
});

describe("PairStandingsTable", () => {
  it("lists members one per line on screen and joined in the export, provinces once each", () => {
    const pair = {
      ...teamRecord("p1", "คู่ที่ 1", [], "คู่ผสม"),
      members: [
        athleteRecord({ id: "m1", name: "สมชาย", province: "ตราด" }),
        athleteRecord({ id: "m2", name: "สมศรี", province: "ตราด" }),
      ],
    };
    const card = { ...fullCard({ athleteId: "m1", event: "คู่ผสม", teamId: "p1", matchDate: DATE }), gates: course12("A", { 3: 1 }) };
    card.courseATotal = 45;
    card.total = 45;
    const ranked = rankPairs([pair], [card], "คู่ผสม", DATE, "A");
    const {
      sheets: [sheet],
    } = inMain(<PairStandingsTable ranked={ranked} title="อันดับคู่ผสม" emptyText="-" />);
    const [[rank, name, ...rest]] = sheet.rows;
    expect([rank, ...rest]).toEqual([1, "สมชาย / สมศรี", "ตราด", 45, null, 45]);
    expect(String(name).replace(/\s+/g, "")).toBe("คู่ที่1⛳GateinOneA3รอคอร์สB");
    expect(document.querySelectorAll("td")[2].querySelectorAll("div")).toHaveLength(2);
  });
});

describe("RankBadge", () => {
  it.each([
    [1, "bg-amber-400"],
    [2, "bg-slate-300"],
    [3, "bg-orange-300"],
    [4, "bg-gray-100"],
    [17, "bg-gray-100"],
  ])("rank %i wears %s", (rank, colour) => {
    const { container } = render(<RankBadge rank={rank} />);
    expect(container.firstElementChild?.className).toContain(colour);
    expect(container.textContent).toBe(String(rank));
  });
});
