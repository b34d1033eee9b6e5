import type { PairRow, RankedRow } from "./ranking-engine";
import { RankBadge } from "./RankBadge";
import { CourseCells, HEAD_CELL, NameCell } from "./StandingsCells";
import { pairProvinces } from "./standings-cells";

export interface PairStandingsTableProps {
  ranked: RankedRow<PairRow>[];
  /** The table's export title. */
  title: string;
  /** The line shown when no pair has a card. */
  emptyText: string;
}

const COLUMNS = 7;

/** Mixed pairs of one day, each with its shared card: members one per line, course totals, total. */
export function PairStandingsTable({ ranked, title, emptyText }: PairStandingsTableProps) {
  return (
    <table data-export-title={title} className="w-full border-collapse text-sm">
      <thead className="bg-gray-50 text-left">
        <tr className="border-b border-gray-300">
          <th className={`${HEAD_CELL} text-center`}>อันดับ</th>
          <th className={HEAD_CELL}>คู่</th>
          <th className={HEAD_CELL}>สมาชิก</th>
          <th className={HEAD_CELL}>จังหวัด</th>
          <th className={`${HEAD_CELL} text-center`}>คอร์ส A</th>
          <th className={`${HEAD_CELL} text-center`}>คอร์ส B</th>
          <th className={`${HEAD_CELL} text-center`}>รวม</th>
        </tr>
      </thead>
      <tbody>
        {ranked.length === 0 ? (
          <tr>
            <td colSpan={COLUMNS} className="px-3 py-6 text-center text-gray-500">
              {emptyText}
            </td>
          </tr>
        ) : (
          ranked.map(({ row, tieNote }, i) => {
            const names = row.pair.members.map((member) => member.name);
            return (
              <tr key={row.pair.id} className="border-b border-gray-100 break-inside-avoid">
                <td className="px-3 py-2 text-center">
                  <RankBadge rank={i + 1} />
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
          })
        )}
      </tbody>
    </table>
  );
}
