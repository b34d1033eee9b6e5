import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import type { TextStyle } from "../widgets/column-widths";
import type { CumulativeRow, DailyRow, RankedRow } from "./ranking-engine";
import {
  ABSENT_TEXT,
  DAY_HEADERS,
  TIED_TEXT,
  cumulativeColumnWidths,
  dayColumnWidths,
  rankedRowRem,
  teamBlockRem,
  teamColumnWidths,
  type StandingsText,
} from "./standings-sizes";
import type { TeamStanding } from "./team-ranking";
import { course12, courseGates, fullCard, teamRecord } from "./test-cards";

// Each kind of text as many pixels a character (marks none), with its room around it.
const letters = (text: string) => text.replace(/\p{M}/gu, "").length;
const kind = (px: number, room = 0): TextStyle => ({ measure: (text) => letters(text) * px, room, gap: 0 });
const TEXT: Record<StandingsText, TextStyle> = {
  head: kind(10, 24),
  cell: kind(8, 24),
  name: kind(9),
  team: kind(11),
  chip: kind(6, 18),
  note: kind(7),
  strong: kind(12),
};
const LEAST = { badge: 28, name: 224 };
// A column as wide as its content, or as its header, with the cell's room and a pixel of slack.
const fits = (content: number) => content + 24 + 1;
const header = (text: string) => fits(letters(text) * 10);

const gioCard = fullCard({}, { 3: 1 });
const unfinished = { ...fullCard(), gates: course12("A") };
const day = (name: string, card = fullCard(), tieNote: string | null = null): RankedRow<DailyRow> => ({
  row: { athlete: athleteRecord({ id: name, name, province: "ตาก" }), result: card, handicap: 3, net: card.total - 3 },
  tieNote,
});

describe("dayColumnWidths", () => {
  it("makes the names at least as wide as the widest name, chip or note, up to a usual name", () => {
    const names = (rows: RankedRow<DailyRow>[]) => dayColumnWidths(rows, [], false, TEXT, LEAST).widths.name;
    expect(names([day("Somchai")])).toBe(Math.max(fits(7 * 9), header(DAY_HEADERS.name)));
    expect(names([day("S", gioCard)])).toBe(fits(letters("⛳ Gate in One A3") * 6 + 18));
    expect(names([day("S", unfinished, "ตัดสินที่คอร์ส B")])).toBe(fits(letters("คะแนนเท่ากัน · ตัดสินที่คอร์ส B") * 7));
    expect(names([day("N".repeat(40))])).toBe(fits(224));
  });

  it("widens the total for the absent, and leaves the handicap columns out of an OPEN table", () => {
    const absent = [athleteRecord({ id: "x", name: "ขาด" })];
    const hat = dayColumnWidths([day("S")], absent, false, TEXT, LEAST);
    const open = dayColumnWidths([day("S")], absent, true, TEXT, LEAST);
    expect(hat.widths.total).toBe(Math.max(fits(letters(ABSENT_TEXT) * 8), header(DAY_HEADERS.total)));
    expect(open.least).toBe(hat.least - hat.widths.handicap - hat.widths.net);
    const { rank, name, province, a, b, total, handicap, net } = hat.widths;
    expect(hat.least).toBe(rank + name + province + a + b + total + handicap + net);
  });
});

describe("the other standings tables' widths", () => {
  it("makes each date's column as wide as its date or its widest total", () => {
    const row: CumulativeRow = {
      athlete: athleteRecord(),
      byDate: new Map([["2024-05-01", 100]]),
      gamesPlayed: 1,
      average: 100,
      best: 100,
      tieKey: [],
    };
    const { dates, least, widths } = cumulativeColumnWidths([{ row, tieNote: null }], ["2024-05-01"], TEXT, LEAST);
    expect(dates).toEqual([header("2024-05-01")]);
    expect(least).toBe(Object.values(widths).reduce((sum, width) => sum + width) + dates[0]);
  });

  it("gives the rank of teams that share it the room of its mark", () => {
    const standing = (tied: boolean): TeamStanding => ({
      team: teamRecord("t", "ทีม", ["m"]),
      members: [],
      total: null,
      rank: 1,
      tied,
      tieNote: null,
    });
    // Notes drawn wide enough for the mark to be wider than the header.
    const text = { ...TEXT, note: kind(30) };
    const rank = (tied: boolean) => teamColumnWidths([standing(tied)], text, LEAST).widths.rank;
    expect(rank(false)).toBe(header("อันดับ"));
    expect(rank(true)).toBe(fits(letters(TIED_TEXT) * 30));
  });
});

describe("the rows' heights", () => {
  it.each([
    { name: "a finished card: the badge", card: fullCard(), tie: null, lines: 1, rem: 2.75 },
    { name: "a tie note", card: fullCard(), tie: "เสมอทุกเกท", lines: 1, rem: 3.375 },
    { name: "a Gate in One and a tie note", card: gioCard, tie: "เสมอทุกเกท", lines: 1, rem: 5 },
    { name: "a course still to play", card: unfinished, tie: null, lines: 1, rem: 3.375 },
    { name: "all three", card: { ...gioCard, gates: courseGates("A", [1, 4]) }, tie: "x", lines: 1, rem: 6.125 },
    { name: "a pair's three members", card: fullCard(), tie: null, lines: 3, rem: 4.75 },
  ])("$name", ({ card, tie, lines, rem }) => {
    expect(rankedRowRem(card, tie, lines)).toBe(rem);
  });

  it("makes a team's block its member rows and summary, or its rank and name where they stand taller", () => {
    const team = (members: number, tied: boolean, tieNote: string | null): TeamStanding => ({
      team: teamRecord("t", "ทีม", []),
      members: Array.from({ length: members }, (_, i) => ({
        athlete: athleteRecord({ id: String(i) }),
        result: i === 0 ? gioCard : fullCard(),
        total: 96,
        counted: true,
      })),
      total: null,
      rank: 1,
      tied,
      tieNote,
    });
    expect(teamBlockRem(team(2, false, null))).toBe(2 * 2.25 + 1.625 + 2.25);
    expect(teamBlockRem(team(0, true, "x"))).toBe(1 + 1.75 + 1.125);
  });
});
