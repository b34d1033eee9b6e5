import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import type { TextStyle } from "../widgets/column-widths";
import { HANDICAP_HEADERS, handicapColumnWidths, type HandicapText } from "./handicap-columns";
import type { HandicapRow } from "./handicap-page";

// Each kind of text as many pixels a character (marks none), with its room around it.
const letters = (text: string) => text.replace(/\p{M}/gu, "").length;
const kind = (px: number, room = 0): TextStyle => ({ measure: (text) => letters(text) * px, room, gap: 0 });
const TEXT: Record<HandicapText, TextStyle> = { head: kind(10, 24), cell: kind(14, 24), game: kind(8, 8), strong: kind(12) };
const header = (text: string) => letters(text) * 10 + 24 + 1;
const row = (name: string, played: number, average: number | null, handicap: number | null): HandicapRow => ({
  athlete: athleteRecord({ id: name, name }),
  played,
  average,
  handicap,
});

describe("handicapColumnWidths", () => {
  it("fits each game's field or header, the widest number of each column, and the names up to their cap", () => {
    const rows = [row("Somchai Jaidee", 12, 47.25, 12), row("N".repeat(40), 1, null, null)];
    const games = [1, 2, 10];
    const stroke = handicapColumnWidths(rows, games, "stroke", TEXT, { nameCap: 200, field: 70 });
    expect(stroke.widths).toEqual({
      place: header(HANDICAP_HEADERS.place),
      name: 200 + 24 + 1,
      played: header(HANDICAP_HEADERS.played),
      average: "47.25".length * 14 + 24 + 1,
      handicap: header(HANDICAP_HEADERS.handicap),
    });
    // "เกม 10" is wider than a field with its room, "เกม 1" is not.
    expect(stroke.games).toEqual([70 + 8 + 1, 70 + 8 + 1, header("เกม 10")]);
    expect(stroke.least).toBe([...Object.values(stroke.widths), ...stroke.games].reduce((a, b) => a + b));

    // In vs par the averages carry a sign; the handicap's own font widens its column.
    const vsPar = handicapColumnWidths([row("A", 3, 160.25, 1234)], [1], "vsPar", TEXT, { nameCap: 200, field: 64 });
    expect(vsPar.widths.average).toBe("+112.25".length * 14 + 24 + 1);
    expect(vsPar.widths.handicap).toBe(4 * 12 + 24 + 1);
  });
});
