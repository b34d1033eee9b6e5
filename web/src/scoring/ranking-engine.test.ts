import { describe, expect, it } from "vitest";
import type { Athlete, MatchResult } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import { findMemberCard, findPairCard } from "./card-finders";
import { rankCumulative, rankDaily, rankPairs, rankRows } from "./ranking-engine";
import { cardRecord, course12, fullCard, teamRecord } from "./test-cards";
import { tieBreakKey } from "./tie-break";

const names = (ranked: { row: { athlete: Athlete } }[]) => ranked.map((r) => r.row.athlete.name);
const notes = (ranked: { tieNote: string | null }[]) => ranked.map((r) => r.tieNote);

describe("rankRows", () => {
  interface Row {
    id: string;
    score: number | null;
    key: number[];
    start?: string;
    complete?: number;
  }
  const rank = (rows: Row[]) =>
    rankRows(
      rows,
      (r) => r.score,
      (r) => r.key,
      (r) => r.start ?? "A",
      (r) => r.complete ?? 0,
    );
  const key = (changes: Record<number, number> = {}) => {
    const k = new Array<number>(25).fill(4);
    k[0] = 48;
    for (const [position, value] of Object.entries(changes)) k[Number(position)] = value;
    return k;
  };

  it("a full tie keeps input order and notes both rows; an unequal neighbour gets no note", () => {
    const ranked = rank([
      { id: "p", score: 96, key: key() },
      { id: "q", score: 96, key: key() },
      { id: "r", score: 90, key: key() },
    ]);
    expect(ranked.map((r) => r.row.id)).toEqual(["r", "p", "q"]);
    expect(notes(ranked)).toEqual([null, "เสมอทุกเกท", "เสมอทุกเกท"]);
  });

  it.each([
    ["the later course's total", { 0: 47 }, "A", "ตัดสินที่คะแนนคอร์ส B"],
    ["gate 12 of course B", { 1: 3 }, "A", "ตัดสินที่คอร์ส B เกท 12"],
    ["gate 1 of course A", { 24: 3 }, "A", "ตัดสินที่คอร์ส A เกท 1"],
    ["the later course's total, start B", { 0: 47 }, "B", "ตัดสินที่คะแนนคอร์ส A"],
    ["a position past the labels", { 25: 3 }, "A", "ตัดสินที่"],
  ])("equal scores decided at %s", (_, changes, start, note) => {
    const ranked = rank([
      { id: "worse", score: 96, key: key({ 25: 9 }), start },
      { id: "better", score: 96, key: key(changes), start },
    ]);
    expect(ranked.map((r) => r.row.id)).toEqual(["better", "worse"]);
    expect(notes(ranked)).toEqual([note, note]);
  });

  it("the note compares with the row before first, then the row after", () => {
    const ranked = rank([
      { id: "second", score: 96, key: key({ 1: 5 }) },
      { id: "first", score: 96, key: key({ 0: 47 }) },
      { id: "third", score: 96, key: key({ 1: 5, 24: 5 }) },
    ]);
    expect(ranked.map((r) => r.row.id)).toEqual(["first", "second", "third"]);
    expect(notes(ranked)).toEqual(["ตัดสินที่คะแนนคอร์ส B", "ตัดสินที่คะแนนคอร์ส B", "ตัดสินที่คอร์ส A เกท 1"]);
  });

  it("completeness groups come before score; equal scores across groups are not ties", () => {
    const ranked = rank([
      { id: "none", score: 10, key: key(), complete: 0 },
      { id: "one", score: 50, key: key(), complete: 1 },
      { id: "two", score: 96, key: key(), complete: 2 },
      { id: "one-again", score: 50, key: key(), complete: 1 },
      { id: "two-low", score: 50, key: key(), complete: 2 },
    ]);
    expect(ranked.map((r) => r.row.id)).toEqual(["two-low", "two", "one", "one-again", "none"]);
    expect(notes(ranked)).toEqual([null, null, "เสมอทุกเกท", "เสมอทุกเกท", null]);
  });

  it("rows without a score come last in input order, without notes", () => {
    const ranked = rank([
      { id: "x", score: null, key: [], complete: 2 },
      { id: "y", score: 99, key: key() },
      { id: "z", score: null, key: [] },
    ]);
    expect(ranked.map((r) => r.row.id)).toEqual(["y", "x", "z"]);
    expect(notes(ranked)).toEqual([null, null, null]);
  });

  it("leaves its input list as it was", () => {
    const rows = [
      { id: "b", score: 2, key: [] },
      { id: "a", score: 1, key: [] },
    ];
    rank(rows);
    expect(rows.map((r) => r.id)).toEqual(["b", "a"]);
  });
});

describe("rankDaily", () => {
  const date = "2024-05-01";
  const athletes = ["ก", "ข", "ค", "ง", "จ"].map((name, i) => athleteRecord({ id: `a${i}`, name }));
  const woman = athleteRecord({ id: "w", name: "หญิง", sex: "female" });

  it("ranks two-course cards first, then one-course cards, then empty cards, each by net", () => {
    const cards = [
      cardRecord({ athleteId: "a0", matchDate: date }), // empty card, total 0
      cardRecord({ athleteId: "a1", matchDate: date, gates: course12("A", { 1: 2 }) }),
      fullCard({ athleteId: "a2", matchDate: date }, { 1: 9 }),
      fullCard({ athleteId: "a3", matchDate: date }),
      fullCard({ athleteId: "w", matchDate: date }),
    ];
    const ranked = rankDaily([...athletes, woman], cards, "male", date, "A");
    expect(names(ranked)).toEqual(["ง", "ค", "ข", "ก"]); // จ has no card that day, the woman is of the other sex
    expect(ranked.map((r) => r.row.net)).toEqual([96, 101, 46, 0]);
  });

  it("takes the net of the handicap, a null handicap counting as none", () => {
    const cards = [fullCard({ athleteId: "a0", matchDate: date }, { 1: 10 }), fullCard({ athleteId: "a1", matchDate: date })];
    const ranked = rankDaily(athletes, cards, "male", date, "A", (id) => (id === "a0" ? 8 : null));
    expect(ranked.map((r) => [r.row.athlete.id, r.row.handicap, r.row.net])).toEqual([
      ["a0", 8, 94],
      ["a1", null, 96],
    ]);
  });

  it("uses the first card of the date and ignores other dates", () => {
    const cards = [
      fullCard({ athleteId: "a0", matchDate: "2024-05-02" }, { 1: 1 }),
      fullCard({ id: "first", athleteId: "a0", matchDate: date }),
      fullCard({ id: "second", athleteId: "a0", matchDate: date }, { 1: 1 }),
    ];
    expect(rankDaily(athletes, cards, "male", date, "A").map((r) => r.row.result.id)).toEqual(["first"]);
  });

  it("separates equal nets by the start course of the call", () => {
    // a0 is better on course A's last gate, a1 on course B's.
    const cards = [
      fullCard({ athleteId: "a0", matchDate: date }, { 12: 3, 1: 5 }),
      fullCard({ athleteId: "a1", matchDate: date }, {}, { 12: 3, 1: 5 }),
    ];
    const startA = rankDaily(athletes, cards, "male", date, "A");
    expect([names(startA), notes(startA)[0]]).toEqual([["ข", "ก"], "ตัดสินที่คอร์ส B เกท 12"]);
    const startB = rankDaily(athletes, cards, "male", date, "B");
    expect([names(startB), notes(startB)[0]]).toEqual([["ก", "ข"], "ตัดสินที่คอร์ส A เกท 12"]);
  });
});

describe("rankCumulative", () => {
  const card = (athleteId: string, matchDate: string, b: Record<number, number> = {}) =>
    fullCard({ athleteId, matchDate }, {}, b);

  it("averages the complete cards only, by date, with their mean key", () => {
    const athlete = athleteRecord({ id: "x", name: "เอ" });
    const cards = [
      card("x", "2024-05-01", { 1: 1, 2: 1 }), // 90, course B 42
      card("x", "2024-05-02", { 1: 3 }), // 95, course B 47
      cardRecord({ athleteId: "x", matchDate: "2024-05-03", gates: course12("A") }), // unfinished: left out
    ];
    const [{ row }] = rankCumulative([athlete], cards, "male", "A");
    expect(row.gamesPlayed).toBe(2);
    expect(row.average).toBe(92.5);
    expect(row.best).toBe(90);
    expect([...row.byDate]).toEqual([
      ["2024-05-01", 90],
      ["2024-05-02", 95],
    ]);
    expect([row.tieKey[0], row.tieKey[1], row.tieKey[12]]).toEqual([44.5, 4, 2]); // B total, B gate 12, B gate 1
  });

  it("orders by average, then mean key; athletes without a complete card last in Thai name order", () => {
    // Thai collation: กา, เกม, ไก่, ขาว (a leading vowel sorts by the consonant after it).
    const athletes = [
      athleteRecord({ id: "p", name: "ไก่" }),
      athleteRecord({ id: "q", name: "ขาว" }),
      athleteRecord({ id: "r", name: "เกม" }),
      athleteRecord({ id: "s", name: "กา" }),
      athleteRecord({ id: "t", name: "ฮา" }),
      athleteRecord({ id: "u", name: "หญิง", sex: "female" }),
    ];
    const cards = [
      card("p", "d1", { 12: 5 }), // 97
      card("s", "d1", { 12: 3 }), // 95
      card("s", "d2", { 12: 5 }), // 97: mean 96, mean course B 48
      card("t", "d1"), // 96
      fullCard({ athleteId: "t", matchDate: "d2" }, { 1: 5 }, { 1: 3 }), // 96: mean 96, mean course B 47.5
      card("u", "d1"),
      cardRecord({ athleteId: "q", matchDate: "d1" }), // empty card
    ];
    const ranked = rankCumulative(athletes, cards, "male", "A");
    expect(names(ranked)).toEqual(["ฮา", "กา", "ไก่", "เกม", "ขาว"]);
    expect(ranked.map((r) => r.row.average)).toEqual([96, 96, 97, null, null]);
    expect(notes(ranked)).toEqual(["ตัดสินที่คะแนนคอร์ส B", "ตัดสินที่คะแนนคอร์ส B", null, null, null]);
  });
});

describe("pairs", () => {
  const date = "2024-05-01";
  const PAIR = "คู่ผสม";
  const pairs = [teamRecord("p1", "คู่ที่ 1", ["m1", "f1"], PAIR), teamRecord("p2", "คู่ที่ 2", ["m2", "f2"], PAIR), teamRecord("p3", "คู่ที่ 3", ["m3", "f3"], PAIR)];

  it("ranks the pairs' shared cards with the start course given (the men's)", () => {
    const cards: MatchResult[] = [
      fullCard({ athleteId: "m1", event: "", matchDate: date }, { 1: 1 }), // an individual card: not the pair's
      fullCard({ athleteId: "f1", event: PAIR, teamId: "p1", matchDate: date }, { 12: 3, 1: 5 }),
      fullCard({ athleteId: "m2", event: PAIR, teamId: "p2", matchDate: date }, {}, { 12: 3, 1: 5 }),
    ];
    const startB = rankPairs(pairs, cards, PAIR, date, "B");
    expect(startB.map((r) => r.row.pair.id)).toEqual(["p1", "p2"]); // p3 has no card: left out
    expect(notes(startB)).toEqual(["ตัดสินที่คอร์ส A เกท 12", "ตัดสินที่คอร์ส A เกท 12"]);
    expect(rankPairs(pairs, cards, PAIR, date, "A").map((r) => r.row.pair.id)).toEqual(["p2", "p1"]);
  });

  it("a complete pair card ranks ahead of an unfinished one with fewer strokes", () => {
    const cards = [
      cardRecord({ event: PAIR, teamId: "p1", matchDate: date, gates: course12("B") }),
      fullCard({ event: PAIR, teamId: "p2", matchDate: date }),
    ];
    expect(rankPairs(pairs, cards, PAIR, date, "A").map((r) => r.row.pair.id)).toEqual(["p2", "p1"]);
  });
});

describe("card finders", () => {
  const date = "d";
  const cards = [
    cardRecord({ id: "solo", athleteId: "a", matchDate: date }),
    cardRecord({ id: "empty-team-id", athleteId: "a", event: "ทีม", teamId: "", matchDate: date }),
    cardRecord({ id: "member", athleteId: "a", event: "ทีม", matchDate: date }),
    cardRecord({ id: "member-again", athleteId: "a", event: "ทีม", matchDate: date }),
    cardRecord({ id: "pair", athleteId: "z", event: "คู่", teamId: "p", matchDate: date }),
  ];

  it.each([
    ["a member's own card: the team type's event and no team id", findMemberCard(cards, "a", "ทีม", date), "member"],
    ["no member card on another date", findMemberCard(cards, "a", "ทีม", "e"), undefined],
    ["a pair card by its team id alone", findPairCard(cards, { id: "p" }, "คู่", date), "pair"],
    ["an empty team id is a team id", findPairCard(cards, { id: "" }, "ทีม", date), "empty-team-id"],
    ["no pair card under another event", findPairCard(cards, { id: "p" }, "ทีม", date), undefined],
  ])("%s", (_, found, id) => {
    expect(found?.id).toBe(id);
  });
});

describe("keys of a card", () => {
  it("an empty card has a key of infinities and ranks after any card with a complete course", () => {
    const athletes = [athleteRecord({ id: "e" }), athleteRecord({ id: "f" })];
    const cards = [cardRecord({ athleteId: "e", matchDate: "d" }), cardRecord({ athleteId: "f", matchDate: "d", gates: course12("B", { 1: 9 }) })];
    expect(tieBreakKey(cards[0].gates).every((n) => n === Infinity)).toBe(true);
    expect(rankDaily(athletes, cards, "male", "d", "A").map((r) => r.row.athlete.id)).toEqual(["f", "e"]);
  });
});
