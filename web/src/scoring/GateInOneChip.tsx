/** The classes of the pill that shows a card's Gate-in-One note. */
export const GATE_IN_ONE_CHIP =
  "inline-block whitespace-nowrap rounded-full bg-emerald-50 px-2 py-0.5 text-[11px] font-semibold text-emerald-700 ring-1 ring-emerald-200";

/** The pill that shows a card's Gate-in-One note ("⛳ Gate in One A3"). */
export function GateInOneChip({ note }: { note: string }) {
  return <span className={GATE_IN_ONE_CHIP}>{note}</span>;
}
