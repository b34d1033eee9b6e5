import { memo, useMemo, useRef, type ReactNode } from "react";
import { parseMatchTypeList } from "../domain/match-types";
import type { Athlete } from "../domain/records";
import { FittedCol, FittedTable, GappedRows } from "../widgets/FittedTable";
import { PRINT_ROW, PrintCell } from "../widgets/PrintCell";
import { USUAL_NAME_REM } from "../widgets/column-widths";
import { remPixels, useDrawnRows } from "../widgets/useDrawnRows";
import { useTextStyles } from "../widgets/useTextStyles";
import { NameWords } from "./NameWords";
import { ROW_ACTION_SEPARATOR, ROW_ACTION_TEXTS, RowActions } from "./RowActions";
import { sexLabel } from "./athlete-picker";
import {
  ATHLETE_HEADERS,
  DUPLICATE_BADGE,
  NO_PHONE,
  athleteColumnWidths,
  type AthleteColumn,
  type AthleteText,
} from "./athlete-columns";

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
// h-10 of the cells: change them together), so that only the rows near the screen need be drawn.
// The columns are as wide as their widest text among all the athletes listed, measured from the
// list (athlete-columns.ts), so that the short ones are never cut; the names take the rest, and
// at least a usual name's width (the table scrolls sideways in a narrow window). Only a longer
// name and a long medical condition end in an ellipsis, clipped across only, so that Thai marks
// above the line stay whole. On paper the rows grow with their texts, the cells are closer, and
// the short columns are exactly as wide as their texts, so that the names get the rest of the
// width. A body cell's padding lies inside its PrintCell.
const ROW_REM = 2.5;
/** The widest medical condition shown whole, in rem. */
const MEDICAL_REM = 8;
// The cells' padding across on screen: small, so that a usual list fits a window 1366 pixels wide.
const PAD = "px-2";
const INNER = `flex h-10 items-center ${PAD} print:block print:px-1.5 print:py-2`;
const CELL = `${PAD} py-2 print:px-1.5`;
const NARROW = "print:w-px print:whitespace-nowrap";
const SHORT = `${CELL} ${NARROW}`;
// The rules under the head and each row are the cells' own on screen (where the table's borders
// are separate, so that each row is exactly its height and rule) and the rows' on paper.
const HEAD_TEXT = "font-bold";
const HEAD = `border-b-2 border-gray-200 ${HEAD_TEXT}`;
const RULE = "border-b border-gray-100";
const TEXT = "truncate-x";
const TABLE_TEXT = "text-sm";
const NAME_TEXT = "font-medium";
const CHIPS = "flex gap-1";
const CHIP = "rounded-full bg-green-50 px-2 py-0.5 text-xs text-primary";
const BADGE = "ml-2 shrink-0 rounded bg-red-100 px-1.5 py-0.5 text-xs font-medium text-red-700";
/** The classes of each kind of text the column widths are measured in. */
const TEXTS: Readonly<Record<AthleteText, string>> = {
  head: `${HEAD_TEXT} ${PAD}`,
  cell: PAD,
  name: NAME_TEXT,
  chip: CHIP,
  chips: CHIPS,
  badge: BADGE,
  separator: ROW_ACTION_SEPARATOR,
};

interface RowProps {
  athlete: Athlete;
  /** The athlete's place in the list, from 0. */
  index: number;
  duplicate: boolean;
  editing: boolean;
  actions: RowHandlers;
  /** Drawn for paper or the export: the name's words and the signature cell are drawn too. */
  paper: boolean;
}

interface RowHandlers {
  onEdit: (athlete: Athlete, button: HTMLElement) => void;
  onDelete: (athlete: Athlete) => void;
}

// What only paper shows is drawn only for paper: a row on screen is drawn with fewer elements.
const AthleteRow = memo(function AthleteRow({ athlete, index, duplicate, editing, actions, paper }: RowProps) {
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
        <span className={`${TEXT} ${NAME_TEXT} print:hidden`} title={athlete.name}>
          {athlete.name}
        </span>
        {paper && (
          <span className={`hidden ${NAME_TEXT} print:inline`}>
            <NameWords name={athlete.name} longWord="wrap" maxWordWidth={LONGEST_WORD} />
          </span>
        )}
        {duplicate && (
          <span title="ชื่อนี้ลงทะเบียนไว้มากกว่า 1 ครั้ง — ลบคนที่เกินออก" className={BADGE}>
            {DUPLICATE_BADGE}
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
        <span className={TEXT}>{athlete.phone || NO_PHONE}</span>
      </PrintCell>
      <PrintCell className={RULE} inner={INNER} data-export-value={athlete.matchType}>
        <div className={`${CHIPS} ${TEXT} print:flex-wrap print:whitespace-normal`}>
          {parseMatchTypeList(athlete.matchType).map((type) => (
            <span key={type} className={CHIP}>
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
      {paper && <PrintCell className="hidden border-b border-gray-400 print:table-cell" inner={`min-h-10 ${CELL}`} />}
      <RowActions
        className={`${RULE} ${PAD} py-2`}
        onEdit={(button) => actions.onEdit(athlete, button)}
        onDelete={() => actions.onDelete(athlete)}
      />
    </tr>
  );
});

/**
 * The athlete list with a signature column for print. The medical condition and the actions
 * are for the screen only; the signature column is for paper only. Only the rows near the
 * screen are drawn (see useDrawnRows), and every row for print and export; screen readers are
 * told the row count and each row's place.
 */
export function AthleteTable(props: AthleteTableProps) {
  const { heading, controls, exportTitle, athletes, duplicates, editingId, emptyText, onEdit, onDelete } = props;
  const { samples, styles } = useTextStyles(TEXTS, TABLE_TEXT);
  const columns = useMemo(() => {
    if (!styles) return null;
    const rem = remPixels();
    return athleteColumnWidths(athletes, duplicates, styles, { name: USUAL_NAME_REM * rem, medical: MEDICAL_REM * rem }, ROW_ACTION_TEXTS);
  }, [athletes, duplicates, styles]);
  const keys = useMemo(() => athletes.map((athlete) => athlete.id), [athletes]);
  const { bodyRef, rows, gapAfter, onFocus, everyRow } = useDrawnRows({ keys, rowRem: ROW_REM, keep: [editingId], ready: columns !== null });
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
  const width = (column: AthleteColumn) => columns?.widths[column];
  return (
    <section className="rounded-lg bg-white p-6 shadow print:p-0 print:shadow-none">
      {/* On paper the heading goes with the list, not alone at the foot of a page. */}
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3 break-after-avoid">
        <h2 className="text-lg font-bold text-gray-800">{heading}</h2>
        <div className="flex flex-wrap items-start gap-2 print:hidden">{controls}</div>
      </div>
      {samples}
      <FittedTable
        data-export-title={exportTitle}
        rowCount={athletes.length}
        className={TABLE_TEXT}
        least={columns?.least ?? null}
      >
        <colgroup>
          <FittedCol width={width("place")} />
          <FittedCol />
          <FittedCol width={width("age")} />
          <FittedCol width={width("sex")} />
          <FittedCol width={width("province")} />
          <FittedCol width={width("phone")} />
          <FittedCol width={width("types")} />
          {/* Cells hidden in a medium take no column there: the eighth column is the medical
              condition's on screen and the signature's on paper; the actions are only on screen. */}
          <FittedCol width={width("medical")} print="print:!w-40" />
          <FittedCol width={width("actions")} print="print:!w-0" />
        </colgroup>
        <thead>
          <tr aria-rowindex={1} className="border-b-2 border-gray-200 text-left text-gray-600">
            <th className={`${HEAD} ${SHORT}`}>{ATHLETE_HEADERS.place}</th>
            <th className={`${HEAD} ${CELL}`}>{ATHLETE_HEADERS.name}</th>
            <th className={`${HEAD} ${SHORT}`}>{ATHLETE_HEADERS.age}</th>
            <th className={`${HEAD} ${SHORT}`}>{ATHLETE_HEADERS.sex}</th>
            <th className={`${HEAD} ${SHORT}`}>{ATHLETE_HEADERS.province}</th>
            <th className={`${HEAD} ${SHORT}`}>{ATHLETE_HEADERS.phone}</th>
            <th className={`${HEAD} ${CELL}`}>{ATHLETE_HEADERS.types}</th>
            <th className={`${HEAD} ${PAD} py-2 print:hidden`}>{ATHLETE_HEADERS.medical}</th>
            <th className={`hidden w-40 ${HEAD} ${CELL} print:table-cell`}>ลงชื่อ</th>
            <th className={`${HEAD} ${PAD} py-2 print:hidden`}>{ATHLETE_HEADERS.actions}</th>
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
            <GappedRows rows={rows} gapAfter={gapAfter} columns={COLUMNS} keyOf={(index) => athletes[index].id}>
              {(index) => (
                <AthleteRow
                  athlete={athletes[index]}
                  index={index}
                  duplicate={duplicates.has(athletes[index].id)}
                  editing={athletes[index].id === editingId}
                  actions={actions}
                  paper={everyRow}
                />
              )}
            </GappedRows>
          )}
        </tbody>
      </FittedTable>
    </section>
  );
}
