import { Fragment, memo, useMemo, useRef, type ReactNode } from "react";
import { parseMatchTypeList } from "../domain/match-types";
import type { Athlete } from "../domain/records";
import { PRINT_ROW, PrintCell } from "../widgets/PrintCell";
import { useDrawnRows } from "../widgets/useDrawnRows";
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

// The columns shown on screen (the signature column is for paper only): a cell across the table
// spans no more, or it would make a column of its own.
const COLUMNS = 9;
/** A word of a name longer than this breaks inside it, so that it cannot push the list off the paper. */
const LONGEST_WORD = "45mm";
// On screen every row is one line of fixed height (ROW_REM and its 1 px rule below, the class
// h-10 of the cells: change them together), so that only the rows near the screen need be drawn;
// a text too long for its column ends in an ellipsis, clipped across only, so that Thai marks
// above the line stay whole. On paper the rows grow with their texts, the cells are closer, and
// the short columns are exactly as wide as their texts, so that the names get the rest of the
// width. A body cell's padding lies inside its PrintCell.
const ROW_REM = 2.5;
const INNER = "flex h-10 items-center px-3 print:block print:px-1.5 print:py-2";
const CELL = "px-3 py-2 print:px-1.5";
const NARROW = "print:w-px print:whitespace-nowrap";
const SHORT = `${CELL} ${NARROW}`;
// The rules under the head and each row are the cells' own on screen (where the table's borders
// are separate, so that each row is exactly its height and rule) and the rows' on paper.
const HEAD = "border-b-2 border-gray-200";
const RULE = "border-b border-gray-100";
const TEXT = "truncate-x";

interface RowProps {
  athlete: Athlete;
  /** The athlete's place in the list, from 0. */
  index: number;
  duplicate: boolean;
  editing: boolean;
  actions: RowHandlers;
}

interface RowHandlers {
  onEdit: (athlete: Athlete, button: HTMLElement) => void;
  onDelete: (athlete: Athlete) => void;
}

const AthleteRow = memo(function AthleteRow({ athlete, index, duplicate, editing, actions }: RowProps) {
  return (
    <tr
      data-row-key={athlete.id}
      aria-rowindex={index + 2}
      className={`${PRINT_ROW} border-b border-gray-100${editing ? " bg-amber-50" : ""}`}
    >
      <PrintCell className={`${RULE} ${NARROW}`} inner={INNER}>
        {index + 1}
      </PrintCell>
      <PrintCell className={RULE} inner={INNER} data-export-value={athlete.name}>
        <span className={`${TEXT} font-medium print:hidden`} title={athlete.name}>
          {athlete.name}
        </span>
        <span className="hidden font-medium print:inline">
          <NameWords name={athlete.name} longWord="wrap" maxWordWidth={LONGEST_WORD} />
        </span>
        {duplicate && (
          <span
            title="ชื่อนี้ลงทะเบียนไว้มากกว่า 1 ครั้ง — ลบคนที่เกินออก"
            className="ml-2 shrink-0 rounded bg-red-100 px-1.5 py-0.5 text-xs font-medium text-red-700"
          >
            ชื่อซ้ำ
          </span>
        )}
      </PrintCell>
      <PrintCell className={`${RULE} ${NARROW}`} inner={INNER}>
        {athlete.age}
      </PrintCell>
      <PrintCell className={`${RULE} ${NARROW}`} inner={INNER}>
        {sexLabel(athlete.sex)}
      </PrintCell>
      <PrintCell className={`${RULE} ${NARROW}`} inner={INNER}>
        <span className={TEXT}>{athlete.province}</span>
      </PrintCell>
      <PrintCell className={`${RULE} ${NARROW}`} inner={INNER}>
        <span className={TEXT}>{athlete.phone ? athlete.phone : "-"}</span>
      </PrintCell>
      <PrintCell className={RULE} inner={INNER} data-export-value={athlete.matchType}>
        <div className={`flex gap-1 ${TEXT} print:flex-wrap print:whitespace-normal`}>
          {parseMatchTypeList(athlete.matchType).map((type) => (
            <span key={type} className="rounded-full bg-green-50 px-2 py-0.5 text-xs text-primary">
              {type}
            </span>
          ))}
        </div>
      </PrintCell>
      <td className={`${RULE} print:hidden`}>
        <div className={INNER} title={athlete.medicalCondition}>
          <span className={TEXT}>{athlete.medicalCondition}</span>
        </div>
      </td>
      <PrintCell className="hidden border-b border-gray-400 print:table-cell" inner={`min-h-10 ${CELL}`} />
      <RowActions
        className={RULE}
        onEdit={(button) => actions.onEdit(athlete, button)}
        onDelete={() => actions.onDelete(athlete)}
      />
    </tr>
  );
});

/** A row's worth of room for the rows not drawn (skipped by the export: one cell across the table). */
function Gap({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true">
      <td colSpan={COLUMNS} style={{ height, padding: 0 }} />
    </tr>
  );
}

/**
 * The athlete list with a signature column for print. The medical condition and the actions
 * are for the screen only; the signature column is for paper only. Only the rows near the
 * screen are drawn (see useDrawnRows), and every row for print and export; screen readers are
 * told the row count and each row's place.
 */
export function AthleteTable(props: AthleteTableProps) {
  const { heading, controls, exportTitle, athletes, duplicates, editingId, emptyText, onEdit, onDelete } = props;
  const keys = useMemo(() => athletes.map((athlete) => athlete.id), [athletes]);
  const { bodyRef, rows, gapAfter, onFocus } = useDrawnRows({ keys, rowRem: ROW_REM, keep: [editingId] });
  // The rows keep their handlers from drawing to drawing: a drawn row is drawn again only when its
  // own data change.
  const latest = useRef<RowHandlers>({ onEdit, onDelete });
  latest.current = { onEdit, onDelete };
  const actions = useMemo<RowHandlers>(
    () => ({
      onEdit: (athlete, button) => latest.current.onEdit(athlete, button),
      onDelete: (athlete) => latest.current.onDelete(athlete),
    }),
    [],
  );
  return (
    <section className="rounded-lg bg-white p-6 shadow print:p-0 print:shadow-none">
      {/* On paper the heading goes with the list, not alone at the foot of a page. */}
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3 break-after-avoid">
        <h2 className="text-lg font-bold text-gray-800">{heading}</h2>
        <div className="flex flex-wrap items-start gap-2 print:hidden">{controls}</div>
      </div>
      <div className="overflow-x-auto">
        <table
          data-export-title={exportTitle}
          aria-rowcount={athletes.length > 0 ? athletes.length + 1 : undefined}
          className="w-[max(100%,64rem)] table-fixed border-separate border-spacing-0 text-sm print:w-full print:table-auto print:border-collapse"
        >
          <colgroup>
            <col className="w-14 print:w-auto" />
            <col />
            <col className="w-16 print:w-auto" />
            <col className="w-16 print:w-auto" />
            <col className="w-28 print:w-auto" />
            <col className="w-32 print:w-auto" />
            <col className="w-36 print:w-auto" />
            {/* Cells hidden in a medium take no column there: the eighth column is the medical
                condition's on screen and the signature's on paper; the actions are only on screen. */}
            <col className="w-32 print:w-40" />
            <col className="w-28 print:w-0" />
          </colgroup>
          <thead>
            <tr aria-rowindex={1} className="border-b-2 border-gray-200 text-left text-gray-600">
              <th className={`${HEAD} ${SHORT}`}>ลำดับ</th>
              <th className={`${HEAD} ${CELL}`}>ชื่อ</th>
              <th className={`${HEAD} ${SHORT}`}>อายุ</th>
              <th className={`${HEAD} ${SHORT}`}>เพศ</th>
              <th className={`${HEAD} ${SHORT}`}>จังหวัด</th>
              <th className={`${HEAD} ${SHORT}`}>เบอร์โทร</th>
              <th className={`${HEAD} ${CELL}`}>ประเภทแข่งขัน</th>
              <th className={`${HEAD} px-3 py-2 print:hidden`}>โรคประจำตัว</th>
              <th className={`hidden w-40 ${HEAD} ${CELL} print:table-cell`}>ลงชื่อ</th>
              <th className={`${HEAD} px-3 py-2 print:hidden`}>จัดการ</th>
            </tr>
          </thead>
          <tbody ref={bodyRef} onFocus={onFocus}>
            {athletes.length === 0 ? (
              <tr>
                <td colSpan={COLUMNS} className="px-3 py-6 text-center text-gray-500">
                  {emptyText}
                </td>
              </tr>
            ) : (
              <>
                {rows.map(({ index, gapBefore }) => {
                  const athlete = athletes[index];
                  return (
                    <Fragment key={athlete.id}>
                      <Gap height={gapBefore} />
                      <AthleteRow
                        athlete={athlete}
                        index={index}
                        duplicate={duplicates.has(athlete.id)}
                        editing={athlete.id === editingId}
                        actions={actions}
                      />
                    </Fragment>
                  );
                })}
                <Gap height={gapAfter} />
              </>
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
