import type { Team } from "../domain/records";
import { PRINT_ROW, PrintCell } from "../widgets/PrintCell";
import { RowActions } from "./RowActions";
import { memberChip } from "./register-page";

export interface TeamTableProps {
  teams: readonly Team[];
  shortLabel: string;
  /** `button` is the row's edit button, which gets the focus back when the edit ends. */
  onEdit: (team: Team, button: HTMLElement) => void;
  onDelete: (team: Team) => void;
}

const COLUMNS = 4;
const CELL = "px-3 py-2";

/** The teams or pairs of the selected type, in the order the program lists them. */
export function TeamTable({ teams, shortLabel, onEdit, onDelete }: TeamTableProps) {
  return (
    <section className="mb-6 rounded-lg bg-white p-6 shadow print:p-0 print:shadow-none">
      <h2 className="mb-4 text-lg font-bold text-gray-800">
        รายการ{shortLabel} ({teams.length})
      </h2>
      <div className="overflow-x-auto">
        <table data-export-title={`รายการ${shortLabel}`} className="w-full text-sm">
          <thead>
            <tr className="border-b-2 border-gray-200 text-left text-gray-600">
              <th className="w-16 px-3 py-2">ลำดับ</th>
              <th className="px-3 py-2">ชื่อ</th>
              <th className="px-3 py-2">สมาชิก</th>
              <th className="w-32 px-3 py-2 print:hidden">จัดการ</th>
            </tr>
          </thead>
          <tbody>
            {teams.length === 0 ? (
              <tr>
                <td colSpan={COLUMNS} className="px-3 py-6 text-center text-gray-500">
                  ยังไม่มี{shortLabel}
                </td>
              </tr>
            ) : (
              teams.map((team, i) => {
                const chips = team.members.map(memberChip);
                return (
                  <tr key={team.id} className={`${PRINT_ROW} border-b border-gray-100 align-top`}>
                    <PrintCell inner={CELL}>{i + 1}</PrintCell>
                    <PrintCell inner={`${CELL} font-medium`}>{team.name}</PrintCell>
                    <PrintCell inner={CELL} data-export-value={chips.join(", ")}>
                      <div className="flex flex-wrap gap-1">
                        {chips.map((chip, k) => (
                          <span key={k} className="rounded-full bg-gray-100 px-2 py-0.5 text-xs text-gray-700">
                            {chip}
                          </span>
                        ))}
                      </div>
                    </PrintCell>
                    <RowActions onEdit={(button) => onEdit(team, button)} onDelete={() => onDelete(team)} />
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
