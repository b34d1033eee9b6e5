import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import type { TextStyle } from "../widgets/column-widths";
import { GATE_IN_ONE_HEADERS, gateInOneColumnWidths, type GateInOneText } from "./gate-in-one-columns";
import type { HitPrize } from "./gate-in-one";

// Each kind of text as many pixels a character (marks none), with its room around it.
const letters = (text: string) => text.replace(/\p{M}/gu, "").length;
const kind = (px: number, room = 0): TextStyle => ({ measure: (text) => letters(text) * px, room, gap: 0 });
const TEXT: Record<GateInOneText, TextStyle> = { head: kind(10, 16), cell: kind(8, 16), small: kind(6) };
const GROUPS = [
  { key: "male", label: "ชาย" },
  { key: "female", label: "หญิง" },
];
const fits = (content: number) => content + 16 + 1;
const header = (text: string) => fits(letters(text) * 10);

const hit = (name: string, sex: string, cash: number, items: string[] = []): HitPrize => ({
  hit: { athlete: athleteRecord({ name, sex, province: "พระนครศรีอยุธยา" }), course: "B", gate: 12 },
  cash,
  items,
});

describe("gateInOneColumnWidths", () => {
  it("makes each column as wide as its widest text among all the hits, the names up to their cap", () => {
    const prizes = [hit("Somchai Jaidee", "male", 1500), hit("Mali", "female", 0, ["ถ้วยรางวัลใหญ่"]), hit("N".repeat(50), "female", 0)];
    const { widths, least } = gateInOneColumnWidths(prizes, GROUPS, TEXT, 200);
    expect(widths).toEqual({
      place: header(GATE_IN_ONE_HEADERS.place),
      name: fits(200),
      province: fits(letters("พระนครศรีอยุธยา") * 8),
      gate: fits(letters("คอร์ส B เกท 12") * 8),
      prize: fits(letters("ไม่มีรางวัลที่เกทนี้") * 8),
      cash: header(GATE_IN_ONE_HEADERS.cash),
    });
    expect(least).toBe(Object.values(widths).reduce((sum, width) => sum + width));
    // A name, a blank and its group's label in small text.
    expect(gateInOneColumnWidths([hit("Somchai Jaidee", "female", 0)], GROUPS, TEXT, 500).widths.name).toBe(
      fits(14 * 8 + 8 + letters("หญิง") * 6),
    );
  });
});
