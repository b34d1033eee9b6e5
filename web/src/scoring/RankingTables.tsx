import { memo, useCallback, useMemo } from "react";
import type { Athlete } from "../domain/records";
import { columnsOf } from "../widgets/column-widths";
import { FittedCol, FittedCols, FittedTable, GappedRows } from "../widgets/FittedTable";
import { useMeasuredRows } from "../widgets/useDrawnRows";
import type { CumulativeRow, DailyRow, RankedRow } from "./ranking-engine";
import { RankBadge } from "./RankBadge";
import {
  ABSENT_TEXT,
  CUMULATIVE_HEADERS,
  DAY_HEADERS,
  cumulativeColumnWidths,
  dayColumnWidths,
  plainRowRem,
  provinceText,
  rankedRowRem,
} from "./standings-sizes";
import { CourseCells, EmptyRow, HEAD_CELL, NameCell, STANDINGS_TEXT } from "./StandingsCells";
import { useStandingsStyles } from "./useStandingsStyles";

const CELL = "px-3 py-2";
const NUMBER = `${CELL} text-center`;
const STRONG = `${NUMBER} font-bold text-primary`;
// Each row's rule, as a row of its own, in pixels.
const RULE_PX = 1;
const DAY_COLUMNS = columnsOf(DAY_HEADERS);
// An OPEN tournament's day table has no handicap columns.
const OPEN_DAY_COLUMNS = DAY_COLUMNS.filter((column) => column !== "handicap" && column !== "net");
// The cumulative table's columns before the dates' and after them.
const LEAD_COLUMNS = ["rank", "name", "province"] as const;
const CUMULATIVE_TAIL = ["games", "average", "best"] as const;

/** The first three heads of both individual tables. */
function LeadHeads() {
  return (
    <>
      <th className={`${HEAD_CELL} text-center`}>{DAY_HEADERS.rank}</th>
      <th className={HEAD_CELL}>{DAY_HEADERS.name}</th>
      <th className={HEAD_CELL}>{DAY_HEADERS.province}</th>
    </>
  );
}

/** What a drawn row is told: its place in the list, and the measuring of its height. */
interface RowPlace {
  index: number;
  measure: (element: HTMLElement | null) => void;
}

export interface DayTableProps {
  title: string;
  ranked: RankedRow<DailyRow>[];
  absent: Athlete[];
  /** OPEN: no handicap columns, the total in bold. */
  open: boolean;
  emptyText: string;
}

const DayRow = memo(function DayRow({ entry: { row, tieNote }, open, index, measure }: RowPlace & { entry: RankedRow<DailyRow>; open: boolean }) {
  return (
    <tr ref={measure} data-index={index} aria-rowindex={index + 2} className="border-b border-gray-100">
      <td className={NUMBER}>
        <RankBadge rank={index + 1} />
      </td>
      <NameCell name={row.athlete.name} card={row.result} tieNote={tieNote} />
      <td className={CELL}>{provinceText(row.athlete)}</td>
      <CourseCells card={row.result} />
      <td className={open ? STRONG : NUMBER}>{row.result.total}</td>
      {!open && <td className={NUMBER}>{row.handicap ?? 0}</td>}
      {!open && <td className={STRONG}>{row.net}</td>}
    </tr>
  );
});

const AbsentRow = memo(function AbsentRow({ athlete, open, index, measure }: RowPlace & { athlete: Athlete; open: boolean }) {
  return (
    <tr ref={measure} data-index={index} aria-rowindex={index + 2} className="border-b border-gray-100 text-gray-500">
      <td className={NUMBER}>-</td>
      <td className={CELL}>{athlete.name}</td>
      <td className={CELL}>{provinceText(athlete)}</td>
      <td className={NUMBER}>-</td>
      <td className={NUMBER}>-</td>
      <td className={`${NUMBER} text-amber-700`}>{ABSENT_TEXT}</td>
      {!open && <td className={NUMBER}>-</td>}
      {!open && <td className={NUMBER}>-</td>}
    </tr>
  );
});

/**
 * One match day of individuals, with the athletes who did not play after the ranked ones. Only
 * the rows near the screen are drawn, every row for print and export.
 */
export function DayTable({ title, ranked, absent, open, emptyText }: DayTableProps) {
  const columns = open ? 6 : 8;
  const { samples, styles, least, rem } = useStandingsStyles();
  const sizes = useMemo(() => styles && dayColumnWidths(ranked, absent, open, styles, least), [ranked, absent, open, styles, least]);
  const shown = ranked.length === 0 ? 0 : ranked.length + absent.length;
  const keys = useMemo(
    () => (ranked.length === 0 ? [] : [...ranked.map(({ row }) => row.athlete.id), ...absent.map((athlete) => athlete.id)]),
    [ranked, absent],
  );
  const estimate = useCallback(
    (i: number) => (i < ranked.length ? rankedRowRem(ranked[i].row.result, ranked[i].tieNote) : plainRowRem()) * rem + RULE_PX,
    [ranked, rem],
  );
  const list = useMeasuredRows({ keys, estimate, ready: sizes !== null });
  return (
    <>
      {samples}
      <FittedTable data-export-title={title} rowCount={shown} collapse least={sizes?.least ?? null} className={STANDINGS_TEXT}>
        <colgroup>
          <FittedCols columns={open ? OPEN_DAY_COLUMNS : DAY_COLUMNS} widths={sizes?.widths} free="name" />
        </colgroup>
        <thead className="bg-gray-50 text-left">
          <tr aria-rowindex={1} className="border-b border-gray-300">
            <LeadHeads />
            <th className={`${HEAD_CELL} text-center`}>{DAY_HEADERS.a}</th>
            <th className={`${HEAD_CELL} text-center`}>{DAY_HEADERS.b}</th>
            <th className={`${HEAD_CELL} text-center`}>{DAY_HEADERS.total}</th>
            {!open && <th className={`${HEAD_CELL} text-center`}>{DAY_HEADERS.handicap}</th>}
            {!open && <th className={`${HEAD_CELL} text-center`}>{DAY_HEADERS.net}</th>}
          </tr>
        </thead>
        <tbody ref={list.bodyRef} onFocus={list.onFocus}>
          {shown === 0 ? (
            <EmptyRow columns={columns} text={emptyText} />
          ) : (
            <GappedRows rows={list.rows} gapAfter={list.gapAfter} columns={columns} keyOf={(index) => keys[index]}>
              {(index) =>
                index < ranked.length ? (
                  <DayRow entry={ranked[index]} open={open} index={index} measure={list.measure} />
                ) : (
                  <AbsentRow athlete={absent[index - ranked.length]} open={open} index={index} measure={list.measure} />
                )
              }
            </GappedRows>
          )}
        </tbody>
      </FittedTable>
    </>
  );
}

export interface CumulativeTableProps {
  title: string;
  ranked: RankedRow<CumulativeRow>[];
  dates: string[];
  emptyText: string;
}

const CumulativeLine = memo(function CumulativeLine({
  entry: { row, tieNote },
  dates,
  index,
  measure,
}: RowPlace & { entry: RankedRow<CumulativeRow>; dates: string[] }) {
  return (
    <tr ref={measure} data-index={index} aria-rowindex={index + 2} className="border-b border-gray-100">
      <td className={NUMBER}>{row.average === null ? "-" : <RankBadge rank={index + 1} />}</td>
      <NameCell name={row.athlete.name} tieNote={tieNote} />
      <td className={CELL}>{provinceText(row.athlete)}</td>
      {dates.map((date) => (
        <td key={date} className={NUMBER}>
          {row.byDate.get(date) ?? "-"}
        </td>
      ))}
      <td className={NUMBER}>{row.gamesPlayed}</td>
      <td className={STRONG}>{row.average ?? "-"}</td>
      <td className={NUMBER}>{row.best ?? "-"}</td>
    </tr>
  );
});

/**
 * The "hat" format over every match day: each day's total, games played, average and best. Only
 * the rows near the screen are drawn, every row for print and export.
 */
export function CumulativeTable({ title, ranked, dates, emptyText }: CumulativeTableProps) {
  const columns = dates.length + 6;
  const { samples, styles, least, rem } = useStandingsStyles();
  const sizes = useMemo(() => styles && cumulativeColumnWidths(ranked, dates, styles, least), [ranked, dates, styles, least]);
  const keys = useMemo(() => ranked.map(({ row }) => row.athlete.id), [ranked]);
  const estimate = useCallback(
    (i: number) => (ranked[i].row.average === null && ranked[i].tieNote === null ? plainRowRem() : rankedRowRem(null, ranked[i].tieNote)) * rem + RULE_PX,
    [ranked, rem],
  );
  const list = useMeasuredRows({ keys, estimate, ready: sizes !== null });
  return (
    <>
      {samples}
      <FittedTable data-export-title={title} rowCount={ranked.length} collapse least={sizes?.least ?? null} className={STANDINGS_TEXT}>
        <colgroup>
          <FittedCols columns={LEAD_COLUMNS} widths={sizes?.widths} free="name" />
          {dates.map((date, i) => (
            <FittedCol key={date} width={sizes?.dates[i]} />
          ))}
          <FittedCols columns={CUMULATIVE_TAIL} widths={sizes?.widths} />
        </colgroup>
        <thead className="bg-gray-50 text-left">
          <tr aria-rowindex={1} className="border-b border-gray-300">
            <LeadHeads />
            {dates.map((date) => (
              <th key={date} className={`${HEAD_CELL} text-center`}>
                {date}
              </th>
            ))}
            <th className={`${HEAD_CELL} text-center`}>{CUMULATIVE_HEADERS.games}</th>
            <th className={`${HEAD_CELL} text-center`}>{CUMULATIVE_HEADERS.average}</th>
            <th className={`${HEAD_CELL} text-center`}>{CUMULATIVE_HEADERS.best}</th>
          </tr>
        </thead>
        <tbody ref={list.bodyRef} onFocus={list.onFocus}>
          {ranked.length === 0 ? (
            <EmptyRow columns={columns} text={emptyText} />
          ) : (
            <GappedRows rows={list.rows} gapAfter={list.gapAfter} columns={columns} keyOf={(index) => keys[index]}>
              {(index) => <CumulativeLine entry={ranked[index]} dates={dates} index={index} measure={list.measure} />}
            </GappedRows>
          )}
        </tbody>
      </FittedTable>
    </>
  );
}
