import { Fragment, memo, useCallback, useMemo } from "react";
import { columnsOf } from "../widgets/column-widths";
import { FittedCols, FittedTable, GapRow } from "../widgets/FittedTable";
import { useMeasuredRows } from "../widgets/useDrawnRows";
import { RankBadge } from "./RankBadge";
import { teamCellExportValue, teamProvinces, tieNoteText } from "./standings-cells";
import { TEAM_HEADERS, TIED_TEXT, provinceText, teamBlockRem, teamColumnWidths } from "./standings-sizes";
import { CourseCells, EmptyRow, HEAD_CELL, NameCell, STANDINGS_TEXT } from "./StandingsCells";
import type { TeamStanding } from "./team-ranking";
import { useStandingsStyles } from "./useStandingsStyles";

export interface TeamStandingsTableProps {
  standings: TeamStanding[];
  /** The table's export title. */
  title: string;
  /** How many best members make up a team's score. */
  count: number;
  /** The line shown when there is no team. */
  emptyText: string;
}

const COLUMNS = 9;

/** The rows a team's block holds: one per member and the summary row. */
const blockRows = (standing: TeamStanding) => standing.members.length + 1;

/**
 * Teams with their members: one block per team (kept together on paper) with the rank and the
 * team spanning its member rows, one row per member, and a summary row with the team score. Only
 * the blocks near the screen are drawn, every block for print and export.
 */
export function TeamStandingsTable({ standings, title, count, emptyText }: TeamStandingsTableProps) {
  const { samples, styles, least, rem } = useStandingsStyles();
  const sizes = useMemo(() => styles && teamColumnWidths(standings, styles, least), [standings, styles, least]);
  const keys = useMemo(() => standings.map((standing) => standing.team.id), [standings]);
  // The place of each block's first row among the table's rows, the header row being the first.
  const { firstRows, rowCount } = useMemo(() => {
    let next = 2;
    const firstRows = standings.map((standing) => {
      const first = next;
      next += blockRows(standing);
      return first;
    });
    return { firstRows, rowCount: next - 2 };
  }, [standings]);
  // With the rules of its rows (collapsed with the next block's): as many pixels as it has rows.
  const estimate = useCallback((i: number) => teamBlockRem(standings[i]) * rem + blockRows(standings[i]), [standings, rem]);
  const list = useMeasuredRows({ keys, estimate, ready: sizes !== null });
  return (
    <>
      {samples}
      <FittedTable data-export-title={title} rowCount={rowCount} collapse least={sizes?.least ?? null} className={STANDINGS_TEXT}>
        <colgroup>
          <FittedCols columns={columnsOf(TEAM_HEADERS)} widths={sizes?.widths} free="name" />
        </colgroup>
        <thead ref={list.headRef} className="bg-gray-50 text-left">
          <tr aria-rowindex={1} className="border-b border-gray-300">
            <th className={`${HEAD_CELL} text-center`}>{TEAM_HEADERS.rank}</th>
            <th className={HEAD_CELL} data-export-value="ทีม / จังหวัด">
              {TEAM_HEADERS.team}
              <span className="hidden print:inline"> / จังหวัด</span>
            </th>
            <th className={`${HEAD_CELL} text-center`}>{TEAM_HEADERS.place}</th>
            <th className={HEAD_CELL}>{TEAM_HEADERS.name}</th>
            <th className={`${HEAD_CELL} print:hidden`}>{TEAM_HEADERS.province}</th>
            <th className={`${HEAD_CELL} text-center`}>{TEAM_HEADERS.a}</th>
            <th className={`${HEAD_CELL} text-center`}>{TEAM_HEADERS.b}</th>
            <th className={`${HEAD_CELL} text-center`}>{TEAM_HEADERS.score}</th>
            <th className={`${HEAD_CELL} text-center`}>{TEAM_HEADERS.teamScore}</th>
          </tr>
        </thead>
        {standings.length === 0 ? (
          <tbody>
            <EmptyRow columns={COLUMNS} text={emptyText} />
          </tbody>
        ) : (
          <>
            {list.rows.map(({ index, gapBefore }) => (
              <Fragment key={keys[index]}>
                <GapBody height={gapBefore} />
                <TeamBlock standing={standings[index]} count={count} index={index} firstRow={firstRows[index]} measure={list.measure} />
              </Fragment>
            ))}
            <GapBody height={list.gapAfter} />
          </>
        )}
      </FittedTable>
    </>
  );
}

/** The room of the blocks not drawn, as a body of its own between the blocks. */
function GapBody({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tbody aria-hidden="true">
      <GapRow height={height} columns={COLUMNS} />
    </tbody>
  );
}

interface BlockProps {
  standing: TeamStanding;
  count: number;
  /** The block's place among the teams, and its first row's among the table's rows. */
  index: number;
  firstRow: number;
  measure: (element: HTMLElement | null) => void;
}

const TeamBlock = memo(function TeamBlock({ standing, count, index, firstRow, measure }: BlockProps) {
  const { team, members, total, rank, tied, tieNote } = standing;
  const provinces = teamProvinces(team);
  const note = tieNoteText(tieNote);
  const span = members.length + 1;
  const leadCells = (
    <>
      <td rowSpan={span} className="px-3 py-2 text-center align-top" data-export-value={rank ?? ""}>
        {rank === null ? "-" : <RankBadge rank={rank} />}
        {tied && <div className="mt-1 text-xs text-amber-700">{TIED_TEXT}</div>}
      </td>
      <td rowSpan={span} className="px-3 py-2 align-top" data-export-value={teamCellExportValue(team.name, provinces, tieNote)}>
        <div className="font-semibold text-gray-900">{team.name}</div>
        {provinces !== "" && <div className="hidden text-xs text-gray-600 print:block">{provinces}</div>}
        {note !== null && <div className="mt-0.5 text-xs text-amber-700">{note}</div>}
      </td>
    </>
  );
  return (
    <tbody ref={measure} data-index={index} className="break-inside-avoid">
      {members.map((member, i) => (
        <tr
          key={member.athlete.id}
          aria-rowindex={firstRow + i}
          className={i === 0 ? "border-t-2 border-gray-400" : "border-t border-gray-100"}
        >
          {i === 0 && leadCells}
          <td className="px-3 py-2 text-center text-gray-500">{i + 1}</td>
          <NameCell name={member.athlete.name} card={member.result} />
          <td className="px-3 py-2 print:hidden">{provinceText(member.athlete)}</td>
          <CourseCells card={member.result} />
          <td className="px-3 py-2 text-center">{member.total ?? "-"}</td>
          <td className="px-3 py-2 text-center">{member.counted ? member.total : ""}</td>
        </tr>
      ))}
      <tr
        aria-rowindex={firstRow + members.length}
        className={`border-b-2 border-gray-400 bg-gray-50 ${members.length === 0 ? "border-t-2" : ""}`}
      >
        {members.length === 0 && leadCells}
        <td className="print:hidden" />
        <td colSpan={5} className="px-3 py-2 text-right text-gray-600">
          {total !== null ? `รวม ${count} คนที่น้อยที่สุด` : `คะแนนไม่ครบ ${count} คน`}
        </td>
        <td className="px-3 py-2 text-center font-bold text-primary">{total ?? "-"}</td>
      </tr>
    </tbody>
  );
});
