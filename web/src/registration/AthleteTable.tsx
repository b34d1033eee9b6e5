import type { ReactNode } from "react";
import { parseMatchTypeList } from "../domain/match-types";
import type { Athlete } from "../domain/records";
import { PRINT_ROW, PrintCell } from "../widgets/PrintCell";
import { NameWords } from "./NameWords";
import { RowActions } from "./RowActions";
import { sexLabel } from "./athlete-picker";

export interface AthleteTableProps {
  heading: string;
  /** The filters, search box and Export menu beside the heading (left out of print). */
  controls: ReactNode;
  exportTitle: string;
  athletes: readonly Athlete[];
  duplicates: ReadonlySet<string>;
  editingId: string | null;
  emptyText: string;
  /** `button` is the row's edit button, which gets the focus back when the edit ends. */
  onEdit: (athlete: Athlete, button: HTMLElement) => void;
  onDelete: (athlete: Athlete) => void;
}

const COLUMNS = 10;
/** A word of a name longer than this breaks inside it, so that it cannot push the list off the paper. */
const LONGEST_WORD = "45mm";
// On paper the cells are closer, and the short columns are exactly as wide as their texts, so
// that the names get the rest of the width. A body cell's padding lies inside its PrintCell.
const CELL = "px-3 py-2 print:px-1.5";
const NARROW = "print:w-px print:whitespace-nowrap";
const SHORT = `${CELL} ${NARROW}`;

/**
 * The athlete list with a signature column for print. The medical condition and the actions
 * are for the screen only; the signature column is for paper only.
 */
export function AthleteTable(props: AthleteTableProps) {
  const { heading, controls, exportTitle, athletes, duplicates, editingId, emptyText, onEdit, onDelete } = props;
  return (
    <section className="rounded-lg bg-white p-6 shadow print:p-0 print:shadow-none">
      {/* On paper the heading goes with the list, not alone at the foot of a page. */}
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3 break-after-avoid">
        <h2 className="text-lg font-bold text-gray-800">{heading}</h2>
        <div className="flex flex-wrap items-start gap-2 print:hidden">{controls}</div>
      </div>
      <div className="overflow-x-auto">
        <table data-export-title={exportTitle} className="w-full text-sm">
          <thead>
            <tr className="border-b-2 border-gray-200 text-left text-gray-600">
              <th className={`w-14 ${SHORT}`}>ลำดับ</th>
              <th className={CELL}>ชื่อ</th>
              <th className={SHORT}>อายุ</th>
              <th className={SHORT}>เพศ</th>
              <th className={SHORT}>จังหวัด</th>
              <th className={SHORT}>เบอร์โทร</th>
              <th className={CELL}>ประเภทแข่งขัน</th>
              <th className="px-3 py-2 print:hidden">โรคประจำตัว</th>
              <th className={`hidden w-40 ${CELL} print:table-cell`}>ลงชื่อ</th>
              <th className="w-28 px-3 py-2 print:hidden">จัดการ</th>
            </tr>
          </thead>
          <tbody>
            {athletes.length === 0 ? (
              <tr>
                <td colSpan={COLUMNS} className="px-3 py-6 text-center text-gray-500">
                  {emptyText}
                </td>
              </tr>
            ) : (
              athletes.map((athlete, i) => (
                <tr
                  key={athlete.id}
                  className={`${PRINT_ROW} border-b border-gray-100${athlete.id === editingId ? " bg-amber-50" : ""}`}
                >
                  <PrintCell className={NARROW} inner={CELL}>
                    {i + 1}
                  </PrintCell>
                  <PrintCell inner={CELL} data-export-value={athlete.name}>
                    <span className="font-medium">
                      <NameWords name={athlete.name} longWord="wrap" maxWordWidth={LONGEST_WORD} />
                    </span>
                    {duplicates.has(athlete.id) && (
                      <span
                        title="ชื่อนี้ลงทะเบียนไว้มากกว่า 1 ครั้ง — ลบคนที่เกินออก"
                        className="ml-2 rounded bg-red-100 px-1.5 py-0.5 text-xs font-medium text-red-700"
                      >
                        ชื่อซ้ำ
                      </span>
                    )}
                  </PrintCell>
                  <PrintCell className={NARROW} inner={CELL}>
                    {athlete.age}
                  </PrintCell>
                  <PrintCell className={NARROW} inner={CELL}>
                    {sexLabel(athlete.sex)}
                  </PrintCell>
                  <PrintCell className={NARROW} inner={CELL}>
                    {athlete.province}
                  </PrintCell>
                  <PrintCell className={NARROW} inner={CELL}>
                    {athlete.phone ? athlete.phone : "-"}
                  </PrintCell>
                  <PrintCell inner={CELL} data-export-value={athlete.matchType}>
                    <div className="flex flex-wrap gap-1">
                      {parseMatchTypeList(athlete.matchType).map((type) => (
                        <span key={type} className="rounded-full bg-green-50 px-2 py-0.5 text-xs text-primary">
                          {type}
                        </span>
                      ))}
                    </div>
                  </PrintCell>
                  <td className="px-3 py-2 print:hidden">{athlete.medicalCondition}</td>
                  <PrintCell className="hidden border-b border-gray-400 print:table-cell" inner={`min-h-10 ${CELL}`} />
                  <RowActions onEdit={(button) => onEdit(athlete, button)} onDelete={() => onDelete(athlete)} />
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
