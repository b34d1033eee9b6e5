import type { Athlete } from "../domain/records";
import type { CumulativeRow, DailyRow, RankedRow } from "./ranking-engine";
import { RankBadge } from "./RankBadge";
import { CourseCells, HEAD_CELL, NameCell } from "./StandingsCells";

const CELL = "px-3 py-2";
const NUMBER = `${CELL} text-center`;
const STRONG = `${NUMBER} font-bold text-primary`;

function EmptyRow({ columns, text }: { columns: number; text: string }) {
  return (
    <tr>
      <td colSpan={columns} className="px-3 py-6 text-center text-gray-500">
        {text}
      </td>
    </tr>
  );
}

/** The first three heads of both individual tables. */
function LeadHeads() {
  return (
    <>
      <th className={`${HEAD_CELL} text-center`}>อันดับ</th>
      <th className={HEAD_CELL}>ชื่อ-สกุล</th>
      <th className={HEAD_CELL}>จังหวัด</th>
    </>
  );
}

export interface DayTableProps {
  title: string;
  ranked: RankedRow<DailyRow>[];
  absent: Athlete[];
  /** OPEN: no handicap columns, the total in bold. */
  open: boolean;
  emptyText: string;
}

/** One match day of individuals, with the athletes who did not play after the ranked ones. */
export function DayTable({ title, ranked, absent, open, emptyText }: DayTableProps) {
  const columns = open ? 6 : 8;
  return (
    <table data-export-title={title} className="w-full border-collapse text-sm">
      <thead className="bg-gray-50 text-left">
        <tr className="border-b border-gray-300">
          <LeadHeads />
          <th className={`${HEAD_CELL} text-center`}>คอร์ส A</th>
          <th className={`${HEAD_CELL} text-center`}>คอร์ส B</th>
          <th className={`${HEAD_CELL} text-center`}>คะแนนรวม</th>
          {!open && <th className={`${HEAD_CELL} text-center`}>แต้มต่อ</th>}
          {!open && <th className={`${HEAD_CELL} text-center`}>สุทธิ</th>}
        </tr>
      </thead>
      <tbody>
        {ranked.length === 0 ? (
          <EmptyRow columns={columns} text={emptyText} />
        ) : (
          <>
            {ranked.map(({ row, tieNote }, i) => (
              <tr key={row.athlete.id} className="border-b border-gray-100">
                <td className={NUMBER}>
                  <RankBadge rank={i + 1} />
                </td>
                <NameCell name={row.athlete.name} card={row.result} tieNote={tieNote} />
                <td className={CELL}>{row.athlete.province.trim() || "-"}</td>
                <CourseCells card={row.result} />
                <td className={open ? STRONG : NUMBER}>{row.result.total}</td>
                {!open && <td className={NUMBER}>{row.handicap ?? 0}</td>}
                {!open && <td className={STRONG}>{row.net}</td>}
              </tr>
            ))}
            {absent.map((athlete) => (
              <tr key={athlete.id} className="border-b border-gray-100 text-gray-500">
                <td className={NUMBER}>-</td>
                <td className={CELL}>{athlete.name}</td>
                <td className={CELL}>{athlete.province.trim() || "-"}</td>
                <td className={NUMBER}>-</td>
                <td className={NUMBER}>-</td>
                <td className={`${NUMBER} text-amber-700`}>ไม่มาแข่งขัน</td>
                {!open && <td className={NUMBER}>-</td>}
                {!open && <td className={NUMBER}>-</td>}
              </tr>
            ))}
          </>
        )}
      </tbody>
    </table>
  );
}

export interface CumulativeTableProps {
  title: string;
  ranked: RankedRow<CumulativeRow>[];
  dates: string[];
  emptyText: string;
}

/** The "hat" format over every match day: each day's total, games played, average and best. */
export function CumulativeTable({ title, ranked, dates, emptyText }: CumulativeTableProps) {
  return (
    <table data-export-title={title} className="w-full border-collapse text-sm">
      <thead className="bg-gray-50 text-left">
        <tr className="border-b border-gray-300">
          <LeadHeads />
          {dates.map((date) => (
            <th key={date} className={`${HEAD_CELL} text-center`}>
              {date}
            </th>
          ))}
          <th className={`${HEAD_CELL} text-center`}>ลงแข่ง</th>
          <th className={`${HEAD_CELL} text-center`}>คะแนนเฉลี่ย</th>
          <th className={`${HEAD_CELL} text-center`}>คะแนนดีที่สุด</th>
        </tr>
      </thead>
      <tbody>
        {ranked.length === 0 ? (
          <EmptyRow columns={dates.length + 6} text={emptyText} />
        ) : (
          ranked.map(({ row, tieNote }, i) => (
            <tr key={row.athlete.id} className="border-b border-gray-100">
              <td className={NUMBER}>{row.average === null ? "-" : <RankBadge rank={i + 1} />}</td>
              <NameCell name={row.athlete.name} tieNote={tieNote} />
              <td className={CELL}>{row.athlete.province.trim() || "-"}</td>
              {dates.map((date) => (
                <td key={date} className={NUMBER}>
                  {row.byDate.get(date) ?? "-"}
                </td>
              ))}
              <td className={NUMBER}>{row.gamesPlayed}</td>
              <td className={STRONG}>{row.average ?? "-"}</td>
              <td className={NUMBER}>{row.best ?? "-"}</td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
