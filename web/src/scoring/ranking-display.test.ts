import { describe, expect, it } from "vitest";
import { athleteRecord, tournamentRecord } from "../domain/test-fixtures";
import {
  LoadSequence,
  coerceDisplayState,
  displayDivisionList,
  displayGridColumns,
  displayHeaderItems,
  displaySections,
  fontScaleKey,
  keptDisplayData,
  isFontScale,
  readDisplayMatchType,
  readDisplayParams,
  stepFontScale,
  type DisplayData,
  type SectionInput,
} from "./ranking-display";
import { course12, fullCard, teamRecord } from "./test-cards";

describe("the window's state", () => {
  it.each([
    ["", { tournamentId: "", date: "", divisions: ["all"] }],
    ["?tournament=t1&date=2025-01-10&divisions=all,u54", { tournamentId: "t1", date: "2025-01-10", divisions: ["all", "u54"] }],
    ["?tournament=t1&divisions=", { tournamentId: "t1", date: "", divisions: ["all"] }],
    ["?divisions=u54,,o55", { tournamentId: "", date: "", divisions: ["u54", "", "o55"] }],
  ])("reads the address %j", (search, state) => {
    expect(readDisplayParams(search)).toEqual(state);
  });

  it("takes its match type from the address, else the first configured type", () => {
    expect(readDisplayMatchType("?event=%E0%B8%97%E0%B8%B5%E0%B8%A1")).toBe("ทีม");
    expect(readDisplayMatchType("?event=")).toBe("บุคคล");
  });

  it.each([
    [null, { tournamentId: "", date: "", divisions: ["all"] }],
    ["ranking", { tournamentId: "", date: "", divisions: ["all"] }],
    [{ tournamentId: 7, date: "2025-01-10", divisions: "all" }, { tournamentId: "", date: "2025-01-10", divisions: ["all"] }],
    [
      { tournamentId: "t1", date: null, divisions: ["u54", 5], divisionsByEvent: { ทีม: ["o55"], คู่: "all" } },
      { tournamentId: "t1", date: "", divisions: ["u54"], divisionsByEvent: { ทีม: ["o55"] } },
    ],
    [{ tournamentId: "t1", divisions: [], divisionsByEvent: [] }, { tournamentId: "t1", date: "", divisions: [] }],
  ])("coerces the payload %j field by field", (payload, state) => {
    expect(coerceDisplayState(payload)).toEqual(state);
  });

  it("shows the type's own divisions of the event, an empty list as all, else the state's list", () => {
    const state = { tournamentId: "t1", date: "", divisions: ["all"], divisionsByEvent: { ทีม: ["o55"], คู่ผสม: [] } };
    expect(displayDivisionList(state, "ทีม")).toEqual(["o55"]);
    expect(displayDivisionList(state, "คู่ผสม")).toEqual(["all"]);
    expect(displayDivisionList({ ...state, divisions: ["u54"] }, "บุคคล")).toEqual(["u54"]);
    expect(displayDivisionList({ tournamentId: "", date: "", divisions: [] }, "บุคคล")).toEqual(["all"]);
  });

  it("lays the sections out in one, two or three columns", () => {
    expect([1, 2, 3, 4, 5].map((n) => displayGridColumns("individual", n))).toEqual([1, 2, 2, 2, 3]);
    expect(displayGridColumns("pair", 3)).toBe(1);
  });

  it("lists venue, format, type and date, skipping the missing ones", () => {
    const tournament = tournamentRecord({ venue: "สนามกลาง", format: "open" });
    expect(displayHeaderItems(tournament, "บุคคล", "2025-01-11")).toEqual(["สนามกลาง", "OPEN", "บุคคล", "วันที่ 2025-01-11"]);
    expect(displayHeaderItems(null, "บุคคล", "")).toEqual(["บุคคล", "ยังไม่มีวันแข่ง"]);
  });
});

describe("font scale", () => {
  it.each([
    [1, 1, 1.1],
    [0.6, -1, 0.6],
    [1.5, 1, 1.5],
    [0.7, -1, 0.6],
  ])("from %d by %d gives %d", (scale, delta, expected) => {
    expect(stepFontScale(scale, delta)).toBe(expected);
  });

  it("reads keys without Ctrl, Alt or Meta and accepts only the ten steps", () => {
    const none = { ctrlKey: false, altKey: false, metaKey: false };
    expect(["+", "=", "-", "_", "0", "a"].map((key) => fontScaleKey(key, none))).toEqual([1, 1, -1, -1, "reset", null]);
    expect(fontScaleKey("+", { ...none, ctrlKey: true })).toBeNull();
    expect([isFontScale(1.1), isFontScale(1.05), isFontScale("1")]).toEqual([true, false, false]);
  });
});

describe("displaySections", () => {
  const DATE = "2025-01-10";
  const input = (extra: Partial<SectionInput>): SectionInput => ({
    tournament: tournamentRecord({ format: "open" }),
    athletes: [],
    individualCards: [],
    cards: [],
    teams: [],
    latestDate: DATE,
    type: "บุคคล",
    kind: { kind: "individual" },
    date: DATE,
    divisions: ["all"],
    compact: false,
    ...extra,
  });

  it("ranks only athletes of a per-sex type, two finished courses above a lower unfinished card", () => {
    const athletes = [
      athleteRecord({ id: "a", name: "ก", matchType: "บุคคล" }),
      athleteRecord({ id: "b", name: "ข", matchType: "บุคคล, ทีม" }),
      athleteRecord({ id: "c", name: "ค", matchType: "ทีม" }),
    ];
    const cards = [
      fullCard({ athleteId: "a", matchDate: DATE }),
      { ...fullCard({ athleteId: "b", matchDate: DATE }), gates: [...course12("A", { 3: 1 }), ...course12("B").slice(0, 5)] },
      fullCard({ athleteId: "c", matchDate: DATE }),
    ];
    cards[1].total = 60;
    const [section] = displaySections(input({ athletes, individualCards: cards, cards }));
    const [men, women] = section.sides;
    expect(men.rows.map((row) => [row.rank, row.name, row.note, row.gio])).toEqual([
      [1, "ก", null, null],
      [2, "ข", "รอคอร์ส B", "⛳ Gate in One A3"],
    ]);
    expect(men.columns.map((column) => column.label)).toEqual(["ประเภท", "คะแนน"]);
    expect(men.columns[0].value(men.rows[1].row)).toBe("บุคคล");
    expect(women.title).toBe("หญิง");
    expect(displaySections(input({ compact: true, divisions: ["all", "u54"] }))[0].sides[0].columns.map((c) => c.label)).toEqual(["คะแนน"]);
  });

  it("leaves out teams without a card that day and notes a team short of members", () => {
    const teams = [teamRecord("t1", "ทีมหนึ่ง", ["m1", "m2", "m3", "m4"]), teamRecord("t2", "ทีมสอง", ["n1"])];
    const cards = ["m1", "m2", "m3"].map((id) => fullCard({ id, athleteId: id, event: "ทีม", matchDate: DATE }));
    const [section] = displaySections(input({ type: "ทีม", kind: { kind: "team", count: 4 }, teams, cards }));
    expect(section.unit).toBe("ทีม");
    const [side] = section.sides;
    expect(side.rows.map((row) => [row.rank, row.name, row.note])).toEqual([[null, "ทีมหนึ่ง", "คะแนนไม่ครบ 4 คน"]]);
    expect(side.columns[0].value(side.rows[0].row)).toBe("-");
  });

  it("notes a pair's members and its unfinished course, and shows the partial course total", () => {
    const pair = { ...teamRecord("p1", "คู่หนึ่ง", [], "คู่ผสม"), members: [athleteRecord({ name: "ชาย" }), athleteRecord({ name: "หญิง" })] };
    const card = { ...fullCard({ athleteId: "x", event: "คู่ผสม", teamId: "p1", matchDate: DATE }), gates: [...course12("A"), ...course12("B").slice(0, 2)] };
    card.courseBTotal = 8;
    const sections = displaySections(input({ type: "คู่ผสม", kind: { kind: "pair" }, teams: [pair], cards: [card], divisions: ["u54", "o55"] }));
    expect(sections).toHaveLength(1);
    const [side] = sections[0].sides;
    expect(side.rows[0].note).toBe("ชาย / หญิง · รอคอร์ส B");
    expect(side.columns[1].value(side.rows[0].row)).toBe(8);
  });
});

describe("LoadSequence", () => {
  it("applies a load only when no newer one was applied and its tournament is still shown", () => {
    const loads = new LoadSequence();
    const first = loads.next();
    const second = loads.next();
    expect(loads.accept(second, "t1", "t1")).toBe(true);
    expect(loads.accept(first, "t1", "t1")).toBe(false);
    const third = loads.next();
    expect(loads.accept(third, "t1", "t2")).toBe(false);
    expect(loads.accept(loads.next(), "t2", "t2")).toBe(true);
  });
});

describe("keptDisplayData", () => {
  // Every load brings new objects; equal ones must stay those on screen.
  const load = (change: (data: DisplayData) => void = () => {}): DisplayData => {
    const cards = [fullCard({ id: "c1", athleteId: "a" }), fullCard({ id: "c2", athleteId: "b", event: "ทีม" })];
    const data: DisplayData = {
      tournament: tournamentRecord({ format: "open" }),
      athletes: [athleteRecord({ id: "a" }), athleteRecord({ id: "b", sex: "female" })],
      cards,
      individualCards: cards.slice(0, 1),
      teams: [teamRecord("t1", "ทีมหนึ่ง", ["a", "b"])],
      latestDate: "2025-01-10",
    };
    change(data);
    return data;
  };
  const shown = load();

  it("keeps what is shown when nothing changed, and takes a first load as it is", () => {
    expect(keptDisplayData(shown, load())).toBe(shown);
    const first = load();
    expect(keptDisplayData(null, first)).toBe(first);
  });

  it.each<[string, (data: DisplayData) => void, (keyof DisplayData)[]]>([
    ["a stroke", (d) => (d.cards[0].gates[3].strokes = 7), ["cards", "individualCards"]],
    ["an athlete's name", (d) => (d.athletes[1].name = "ใหม่"), ["athletes"]],
    ["a team's members", (d) => d.teams[0].members.pop(), ["teams"]],
    ["the tournament's format", (d) => (d.tournament!.format = "hat"), ["tournament"]],
    ["a new match day", (d) => (d.latestDate = "2025-01-11"), ["latestDate"]],
  ])("after a change of %s takes the changed lists and keeps the others", (_, change, changed) => {
    const loaded = load(change);
    const kept = keptDisplayData(shown, loaded);
    expect(kept).not.toBe(shown);
    expect(kept).toEqual(loaded);
    for (const key of Object.keys(shown) as (keyof DisplayData)[]) {
      if (typeof shown[key] !== "object" || shown[key] === null) continue;
      expect(kept[key], key).toBe(changed.includes(key) ? loaded[key] : shown[key]);
    }
  });
});
