import { memo, useCallback, useMemo } from "react";
import { columnsOf } from "../widgets/column-widths";
import { FittedCols, FittedTable, GappedRows } from "../widgets/FittedTable";
import { useMeasuredRows } from "../widgets/useDrawnRows";
import type { PairRow, RankedRow } from "./ranking-engine";
import { RankBadge } from "./RankBadge";
import { pairProvinces } from "./standings-cells";
import { PAIR_HEADERS, pairColumnWidths, rankedRowRem } from "./standings-sizes";
import { CourseCells, EmptyRow, HEAD_CELL, NameCell, STANDINGS_TEXT } from "./StandingsCells";
import { useStandingsStyles } from "./useStandingsStyles";

export interface PairStandingsTableProps {
  ranked: RankedRow<PairRow>[];
  /** The table's export title. */
  title: string;
  /** The line shown when no pair has a card. */
  emptyText: string;
}

const COLUMNS = 7;

interface LineProps {
  entry: RankedRow<PairRow>;
  index: number;
  measure: (element: HTMLElement | null) => void;
}

const PairLine = memo(function PairLine({ entry: { row, tieNote }, index, measure }: LineProps) {
  const names = row.pair.members.map((member) => member.name);
  return (
    <tr ref={measure} data-index={index} aria-rowindex={index + 2} className="border-b border-gray-100 break-inside-avoid">
      <td className="px-3 py-2 text-center">
        <RankBadge rank={index + 1} />
      </td>
      <NameCell name={row.pair.name} card={row.result} tieNote={tieNote} />
      <td className="px-3 py-2" data-export-value={names.join(" / ")}>
        {names.map((name, k) => (
          <div key={k}>{name}</div>
        ))}
      </td>
      <td className="px-3 py-2">{pairProvinces(row.pair)}</td>
      <CourseCells card={row.result} />
      <td className="px-3 py-2 text-center font-bold text-primary">{row.result.total}</td>
    </tr>
  );
});

/**
 * Mixed pairs of one day, each with its shared card: members one per line, course totals, total.
 * Only the rows near the screen are drawn, every row for print and export.
 */
export function PairStandingsTable({ ranked, title, emptyText }: PairStandingsTableProps) {
  const { samples, styles, least, rem } = useStandingsStyles();
  const sizes = useMemo(() => styles && pairColumnWidths(ranked, styles, least), [ranked, styles, least]);
  const keys = useMemo(() => ranked.map(({ row }) => row.pair.id), [ranked]);
  const estimate = useCallback(
    (i: number) => rankedRowRem(ranked[i].row.result, ranked[i].tieNote, ranked[i].row.pair.members.length) * rem + 1,
    [ranked, rem],
  );
  const list = useMeasuredRows({ keys, estimate, ready: sizes !== null });
  return (
    <>
      {samples}
      <FittedTable data-export-title={title} rowCount={ranked.length} collapse least={sizes?.least ?? null} className={STANDINGS_TEXT}>
        <colgroup>
          <FittedCols columns={columnsOf(PAIR_HEADERS)} widths={sizes?.widths} free="pair" />
        </colgroup>
        <thead className="bg-gray-50 text-left">
          <tr aria-rowindex={1} className="border-b border-gray-300">
            <th className={`${HEAD_CELL} text-center`}>{PAIR_HEADERS.rank}</th>
            <th className={HEAD_CELL}>{PAIR_HEADERS.pair}</th>
            <th className={HEAD_CELL}>{PAIR_HEADERS.members}</th>
            <th className={HEAD_CELL}>{PAIR_HEADERS.province}</th>
            <th className={`${HEAD_CELL} text-center`}>{PAIR_HEADERS.a}</th>
            <th className={`${HEAD_CELL} text-center`}>{PAIR_HEADERS.b}</th>
            <th className={`${HEAD_CELL} text-center`}>{PAIR_HEADERS.total}</th>
          </tr>
        </thead>
        <tbody ref={list.bodyRef} onFocus={list.onFocus}>
          {ranked.length === 0 ? (
            <EmptyRow columns={COLUMNS} text={emptyText} />
          ) : (
            <GappedRows rows={list.rows} gapAfter={list.gapAfter} columns={COLUMNS} keyOf={(index) => keys[index]}>
              {(index) => <PairLine entry={ranked[index]} index={index} measure={list.measure} />}
            </GappedRows>
          )}
        </tbody>
      </FittedTable>
    </>
  );
}
