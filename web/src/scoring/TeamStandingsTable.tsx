import { RankBadge } from "./RankBadge";
import { CourseCells, HEAD_CELL, NameCell } from "./StandingsCells";
import { teamCellExportValue, teamProvinces, tieNoteText } from "./standings-cells";
import type { TeamStanding } from "./team-ranking";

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

/**
 * Teams with their members: one block per team (kept together on paper) with the rank and the
 * team spanning its member rows, one row per member, and a summary row with the team score.
 */
export function TeamStandingsTable({ standings, title, count, emptyText }: TeamStandingsTableProps) {
  return (
    <table data-export-title={title} className="w-full border-collapse text-sm">
      <thead className="bg-gray-50 text-left">
        <tr className="border-b border-gray-300">
          <th className={`${HEAD_CELL} text-center`}>อันดับ</th>
          <th className={HEAD_CELL} data-export-value="ทีม / จังหวัด">
            ทีม<span className="hidden print:inline"> / จังหวัด</span>
          </th>
          <th className={`${HEAD_CELL} text-center`}>ที่</th>
          <th className={HEAD_CELL}>ชื่อ-สกุล</th>
          <th className={`${HEAD_CELL} print:hidden`}>จังหวัด</th>
          <th className={`${HEAD_CELL} text-center`}>คอร์ส A</th>
          <th className={`${HEAD_CELL} text-center`}>คอร์ส B</th>
          <th className={`${HEAD_CELL} text-center`}>คะแนน</th>
          <th className={`${HEAD_CELL} text-center`}>คะแนนทีม</th>
        </tr>
      </thead>
      {standings.length === 0 ? (
        <tbody>
          <tr>
            <td colSpan={COLUMNS} className="px-3 py-6 text-center text-gray-500">
              {emptyText}
            </td>
          </tr>
        </tbody>
      ) : (
        standings.map((standing) => <TeamBlock key={standing.team.id} standing={standing} count={count} />)
      )}
    </table>
  );
}

function TeamBlock({ standing, count }: { standing: TeamStanding; count: number }) {
  const { team, members, total, rank, tied, tieNote } = standing;
  const provinces = teamProvinces(team);
  const note = tieNoteText(tieNote);
  const span = members.length + 1;
  const leadCells = (
    <>
      <td rowSpan={span} className="px-3 py-2 text-center align-top" data-export-value={rank ?? ""}>
        {rank === null ? "-" : <RankBadge rank={rank} />}
        {tied && <div className="mt-1 text-xs text-amber-700">เสมอ</div>}
      </td>
      <td rowSpan={span} className="px-3 py-2 align-top" data-export-value={teamCellExportValue(team.name, provinces, tieNote)}>
        <div className="font-semibold text-gray-900">{team.name}</div>
        {provinces !== "" && <div className="hidden text-xs text-gray-600 print:block">{provinces}</div>}
        {note !== null && <div className="mt-0.5 text-xs text-amber-700">{note}</div>}
      </td>
    </>
  );
  return (
    <tbody className="break-inside-avoid">
      {members.map((member, i) => (
        <tr key={member.athlete.id} className={i === 0 ? "border-t-2 border-gray-400" : "border-t border-gray-100"}>
          {i === 0 && leadCells}
          <td className="px-3 py-2 text-center text-gray-500">{i + 1}</td>
          <NameCell name={member.athlete.name} card={member.result} />
          <td className="px-3 py-2 print:hidden">{member.athlete.province.trim() || "-"}</td>
          <CourseCells card={member.result} />
          <td className="px-3 py-2 text-center">{member.total ?? "-"}</td>
          <td className="px-3 py-2 text-center">{member.counted ? member.total : ""}</td>
        </tr>
      ))}
      <tr className={`border-b-2 border-gray-400 bg-gray-50 ${members.length === 0 ? "border-t-2" : ""}`}>
        {members.length === 0 && leadCells}
        <td className="print:hidden" />
        <td colSpan={5} className="px-3 py-2 text-right text-gray-600">
          {total !== null ? `รวม ${count} คนที่น้อยที่สุด` : `คะแนนไม่ครบ ${count} คน`}
        </td>
        <td className="px-3 py-2 text-center font-bold text-primary">{total ?? "-"}</td>
      </tr>
    </tbody>
  );
}
