// The widths of the columns of the day's Gate-in-One list on screen, where only the rows near the
// screen are drawn, worked out from the hits it lists (see widgets/column-widths.ts): each as wide
// as its widest content or header, so that the columns keep their widths while the rows change
// as the page scrolls, the names taking the rest.
import { columnWidths, numberWidth, widest, widestNumber, widestText, type TextStyle } from "../widgets/column-widths";
import { winnerGroupLabel, type WinnerGroup } from "./award-categories";
import { NO_PRIZE_AT_GATE, hitCashText, hitGateText, hitPrizeKind, type HitPrize } from "./gate-in-one";

export const GATE_IN_ONE_HEADERS = {
  place: "ลำดับ",
  name: "ชื่อ",
  province: "จังหวัด",
  gate: "คอร์ส / เกท",
  prize: "รางวัล",
  cash: "เงินรางวัล (บาท)",
} as const;

export type GateInOneColumn = keyof typeof GATE_IN_ONE_HEADERS;

/** The kinds of text of the list: the headers, a cell's text and its padding, the small group label after a name. */
export type GateInOneText = "head" | "cell" | "small";

/**
 * The width in pixels of each column for `prizes` (the hits with their prizes) of a category of
 * winner `groups`, the name column's the least it takes (`nameCap` at the most); `least` is
 * their sum.
 */
export function gateInOneColumnWidths(
  prizes: readonly HitPrize[],
  groups: readonly WinnerGroup[],
  text: Readonly<Record<GateInOneText, TextStyle>>,
  nameCap: number,
): { widths: Record<GateInOneColumn, number>; least: number } {
  const { cell, small } = text;
  const labels = new Set(prizes.map(({ hit }) => winnerGroupLabel(hit.athlete.sex, groups)));
  const content: Record<GateInOneColumn, number> = {
    place: numberWidth(String(prizes.length), cell.measure),
    // The name, a blank and the group label in small text.
    name: widestText(prizes.map(({ hit }) => hit.athlete.name), cell.measure) + cell.measure(" ") + widest(labels, small.measure),
    province: widestText(prizes.map(({ hit }) => hit.athlete.province), cell.measure),
    gate: widestText(prizes.map(({ hit }) => hitGateText(hit)), cell.measure),
    prize: widestText(prizes.map(({ cash, items }) => hitPrizeKind(cash, items) ?? NO_PRIZE_AT_GATE), cell.measure),
    cash: widestNumber(prizes.map(({ cash }) => hitCashText(cash)), cell.measure),
  };
  return columnWidths(GATE_IN_ONE_HEADERS, content, text.head, cell, { name: nameCap });
}
