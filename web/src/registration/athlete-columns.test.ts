import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import type { TextStyle } from "../widgets/column-widths";
import { ATHLETE_HEADERS, athleteColumnWidths, type AthleteColumn, type AthleteText } from "./athlete-columns";

// Each kind of text as many pixels a character (marks none), with its room around it.
const letters = (text: string) => text.replace(/\p{M}/gu, "").length;
const kind = (px: number, room = 0, gap = 0): TextStyle => ({ measure: (text) => letters(text) * px, room, gap });
const TEXT: Record<AthleteText, TextStyle> = {
  head: kind(10, 16),
  cell: kind(8, 16),
  name: kind(9),
  chip: kind(6, 16),
  chips: kind(6, 0, 4),
  badge: kind(6, 20),
  separator: kind(8, 16),
};
const CAPS = { name: 200, medical: 150 };
const ACTIONS = ["edit", "|", "del"] as const;
// A column as wide as its header: the header's text, its room and a pixel of slack.
const header = (column: AthleteColumn) => letters(ATHLETE_HEADERS[column]) * 10 + 16 + 1;
const widths = (athletes: Parameters<typeof athleteColumnWidths>[0], duplicates: string[] = []) =>
  athleteColumnWidths(athletes, new Set(duplicates), TEXT, CAPS, ACTIONS);

describe("athleteColumnWidths", () => {
  it("makes every column as wide as its header without athletes", () => {
    const { widths: empty, least } = widths([]);
    const headers = Object.fromEntries(Object.keys(ATHLETE_HEADERS).map((c) => [c, header(c as AthleteColumn)]));
    expect(empty).toEqual({ ...headers, actions: Math.max(header("actions"), 8 * 8 + 16 + 16 + 1) });
    expect(least).toBe(Object.values(empty).reduce((a, b) => a + b));
  });

  it("makes each column as wide as its widest content among all the athletes, the capped ones no wider than their caps", () => {
    const athletes = [
      athleteRecord({ id: "1", name: "Somchai Jaidee", province: "Long Province Name", phone: "0812345678", age: 7 }),
      athleteRecord({ id: "2", name: "N".repeat(60), matchType: "aaaaaaaaaa, bbbbbbbbbb, cccccccccc", age: 102 }),
      athleteRecord({ id: "3", name: "Short", medicalCondition: "m".repeat(40), phone: null, sex: "female" }),
    ];
    const { widths: columns, least } = widths(athletes);
    expect(columns).toEqual({
      place: header("place"),
      name: 200 + 16 + 1,
      age: header("age"),
      sex: header("sex"),
      province: 18 * 8 + 16 + 1,
      phone: 10 * 8 + 16 + 1,
      types: 3 * (10 * 6 + 16) + 2 * 4 + 16 + 1,
      medical: 150 + 16 + 1,
      actions: Math.max(header("actions"), 8 * 8 + 16 + 16 + 1),
    });
    expect(least).toBe(Object.values(columns).reduce((a, b) => a + b));
  });

  it("gives a name registered twice the room of its badge, and the others none", () => {
    const athletes = [athleteRecord({ id: "1", name: "Somchai Jaidee" }), athleteRecord({ id: "2", name: "Somchai" })];
    const badge = letters("ชื่อซ้ำ") * 6 + 20;
    expect(widths(athletes).widths.name).toBe(14 * 9 + 16 + 1);
    expect(widths(athletes, ["2"]).widths.name).toBe(14 * 9 + 16 + 1);
    expect(widths(athletes, ["1", "2"]).widths.name).toBe(14 * 9 + badge + 16 + 1);
  });
});
