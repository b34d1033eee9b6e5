import type { ReactNode } from "react";
import type { MatchResult } from "../domain/records";
import { gateInOneNote, waitingNote } from "./card-status";
import { GATE_IN_ONE_CHIP, GateInOneChip } from "./GateInOneChip";
import { courseCellText, tieNoteText } from "./standings-cells";
import type { StandingsText } from "./standings-sizes";

export interface NameCellProps {
  name: ReactNode;
  /** The card whose Gate-in-One and waiting notes go under the name; none shows neither. */
  card?: MatchResult | null;
  /** The engine's tie note, shown after "คะแนนเท่ากัน · ". */
  tieNote?: string | null;
  className?: string;
}

/**
 * The name cell of every standings table: the name, then under it the Gate-in-One chip, the tie
 * note in amber and the waiting note of unfinished courses in blue.
 */
export function NameCell({ name, card, tieNote, className = "" }: NameCellProps) {
  const gio = card ? gateInOneNote(card.gates) : null;
  const waiting = card ? waitingNote(card.gates) : null;
  const tie = tieNoteText(tieNote);
  return (
    <td className={`px-3 py-2 ${className}`}>
      <div className="font-medium text-gray-900">{name}</div>
      {gio !== null && (
        <div className="mt-0.5">
          <GateInOneChip note={gio} />
        </div>
      )}
      {tie !== null && <div className="mt-0.5 text-xs text-amber-700">{tie}</div>}
      {waiting !== null && <div className="mt-0.5 text-xs text-blue-600">{waiting}</div>}
    </td>
  );
}

/** The one row of a standings table without rows: its text across the `columns`. */
export function EmptyRow({ columns, text }: { columns: number; text: string }) {
  return (
    <tr>
      <td colSpan={columns} className="px-3 py-6 text-center text-gray-500">
        {text}
      </td>
    </tr>
  );
}

/** The two course cells of a card: each course's total when it is complete, else "-". */
export function CourseCells({ card }: { card: MatchResult | null | undefined }) {
  return (
    <>
      <td className="px-3 py-2 text-center">{courseCellText(card, "A")}</td>
      <td className="px-3 py-2 text-center">{courseCellText(card, "B")}</td>
    </>
  );
}

/** The head cell style of the standings tables. */
export const HEAD_CELL = "px-3 py-2 font-semibold text-gray-700";

/** The text size of the standings tables. */
export const STANDINGS_TEXT = "text-sm";

/** The classes of each kind of text the standings tables' widths are measured in. */
export const STANDINGS_TEXTS: Readonly<Record<StandingsText, string>> = {
  head: "px-3 font-semibold",
  cell: "px-3",
  name: "font-medium",
  team: "font-semibold",
  chip: GATE_IN_ONE_CHIP,
  note: "text-xs",
  strong: "font-bold",
};
