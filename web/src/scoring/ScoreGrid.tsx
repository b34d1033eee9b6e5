import { memo, useCallback, useLayoutEffect, useMemo, useRef, type FocusEvent, type FormEvent, type KeyboardEvent, type MouseEvent } from "react";
import { gateNumbers } from "../domain/course";
import { digitsOnly } from "../domain/number-input";
import { gridTarget, isGridKey, stickyScrollDelta } from "./grid-navigation";
import { cellKey, filledText, rowTotals, sumText, type GridLine, type ScoreRow } from "./score-board";
import type { UnsavedCell } from "./useScoreBoard";

const GRID = "scoreboard";
const COURSES = ["A", "B"] as const;

export interface ScoreGridProps {
  lines: GridLine[];
  /** Row key → cell key → stored strokes, of the selected date. */
  cells: Readonly<Record<string, Record<string, number>>>;
  /** Row key → cell key → the cells whose typed text is not stored yet. */
  unsaved: Readonly<Record<string, Record<string, UnsavedCell>>>;
  multi: boolean;
  typeName: string;
  emptyText: string | null;
  onCommit: (row: ScoreRow, course: string, gate: number, text: string) => void;
}

/**
 * Scrolls a cell into view, then clear of its row's sticky name and total columns inside the
 * horizontally scrolling container.
 */
export function scrollCellIntoView(input: HTMLElement) {
  input.scrollIntoView({ block: "nearest", inline: "nearest" });
  const container = input.closest<HTMLElement>("[data-grid-scroller]");
  const row = input.closest("tr");
  if (!container || !row) return;
  const width = (selector: string) => row.querySelector<HTMLElement>(selector)?.getBoundingClientRect().width ?? 0;
  const delta = stickyScrollDelta(
    input.getBoundingClientRect(),
    container.getBoundingClientRect(),
    width("[data-sticky-left]"),
    width("[data-sticky-right]"),
  );
  if (delta !== 0) container.scrollLeft += delta;
}

/** The arrows and Enter move between the grid's inputs, committing the one left by its blur. */
export function handleGridKeyDown(event: KeyboardEvent<HTMLElement>) {
  const input = event.target as HTMLInputElement;
  const grid = input.dataset?.grid;
  if (!grid || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || !isGridKey(event.key)) return;
  event.preventDefault();
  const inputs = Array.from(document.querySelectorAll<HTMLInputElement>(`input[data-grid="${grid}"]`));
  const target = gridTarget(
    inputs.map((element) => ({ row: element.dataset.row ?? "", column: element.dataset.column ?? "" })),
    inputs.indexOf(input),
    event.key,
  );
  if (target === "blur") {
    input.blur();
  } else if (target !== null) {
    const next = inputs[target];
    next.focus({ preventScroll: true });
    next.select();
    scrollCellIntoView(next);
  }
}

const INPUT_CLASS =
  "h-8 w-9 rounded border border-gray-300 text-center text-sm focus:border-primary focus:outline-none focus:ring-1 focus:ring-primary " +
  "data-[gio=true]:border-amber-400 data-[gio=true]:bg-amber-50 data-[gio=true]:font-bold data-[gio=true]:text-amber-700 " +
  "data-[unsaved=failed]:border-red-500 data-[unsaved=failed]:bg-red-50 data-[unsaved=failed]:text-red-700";

interface RowProps {
  row: ScoreRow;
  cells: Record<string, number> | undefined;
  unsaved: Record<string, UnsavedCell> | undefined;
  multi: boolean;
  gates: number[];
}

/**
 * One line of the grid. Its inputs keep what the user types (they are not bound to the matrix);
 * when a stored value changes, the input of a cell that has no unsaved text takes it, unless the
 * user is editing that very input.
 */
const GridRow = memo(function GridRow({ row, cells, unsaved, multi, gates }: RowProps) {
  const line = useRef<HTMLTableRowElement>(null);
  const shown = useRef(cells);
  useLayoutEffect(() => {
    const before = shown.current;
    shown.current = cells;
    if (before === cells || !line.current) return;
    for (const input of line.current.querySelectorAll<HTMLInputElement>("input[data-column]")) {
      const key = input.dataset.column as string;
      if (unsaved?.[key]) continue;
      const text = cells?.[key]?.toString() ?? "";
      if (input.value === text) continue;
      const edited = input.value !== (before?.[key]?.toString() ?? "");
      if (document.activeElement === input && edited) continue;
      input.value = text;
      input.dataset.gio = text === "1" ? "true" : "false";
    }
  }, [cells, unsaved]);

  const totals = rowTotals(cells);
  const filled = filledText(totals.filled);
  return (
    <tr ref={line} className="border-b border-gray-100 hover:bg-gray-50">
      <td data-sticky-left className="sticky left-0 z-10 whitespace-nowrap bg-white px-3 py-1 font-medium text-gray-900">
        {row.name}
      </td>
      {multi && (
        <td className={`whitespace-nowrap px-2 py-1 text-xs ${row.note === null ? "text-gray-400" : "text-gray-600"}`}>
          {row.note ?? "ยังไม่มีทีม"}
        </td>
      )}
      {COURSES.map((course) =>
        gates.map((gate) => {
          const key = cellKey(course, gate);
          const stored = cells?.[key];
          return (
            <td key={key} className="px-0.5 py-1">
              <input
                type="text"
                inputMode="numeric"
                autoComplete="off"
                aria-label={`${row.name} ${key}`}
                defaultValue={stored ?? ""}
                title={stored === 1 ? "Gate in One" : undefined}
                data-score-cell="1"
                data-grid={GRID}
                data-row={row.key}
                data-column={key}
                data-gio={stored === 1 ? "true" : "false"}
                data-unsaved={unsaved?.[key] ?? undefined}
                className={INPUT_CLASS}
              />
            </td>
          );
        }),
      )}
      <td className="px-2 py-1 text-center text-gray-700">{sumText(totals.a)}</td>
      <td className="px-2 py-1 text-center text-gray-700">{sumText(totals.b)}</td>
      <td data-sticky-right className="sticky right-0 z-10 bg-white px-3 py-1 text-center">
        <div className="font-bold text-gray-900">{sumText(totals.total)}</div>
        {filled !== null && <div className="text-xs text-amber-600">{filled}</div>}
      </td>
    </tr>
  );
});

/** The score matrix of one date and match type: one line per row, one input per course and gate. */
export function ScoreGrid({ lines, cells, unsaved, multi, typeName, emptyText, onCommit }: ScoreGridProps) {
  const gates = useMemo(() => gateNumbers(), []);
  const columns = 1 + (multi ? 1 : 0) + 2 * gates.length + 3;
  const rowsByKey = useRef(new Map<string, ScoreRow>());
  rowsByKey.current = new Map(lines.flatMap((line) => (line.kind === "row" ? [[line.row.key, line.row]] : [])));

  const onInput = useCallback((event: FormEvent<HTMLElement>) => {
    const input = event.target as HTMLInputElement;
    if (!input.dataset.scoreCell) return;
    const digits = digitsOnly(input.value);
    if (digits !== input.value) input.value = digits;
    input.dataset.gio = digits === "1" ? "true" : "false";
  }, []);
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const input = event.target as HTMLInputElement;
    if (!input.dataset.scoreCell) return;
    input.select();
    input.dataset.justFocused = "1";
  }, []);
  // A click that focuses a cell keeps the whole text selected (the mouse-up would place the caret).
  const onMouseUp = useCallback((event: MouseEvent<HTMLElement>) => {
    const input = event.target as HTMLInputElement;
    if (!input.dataset?.justFocused) return;
    delete input.dataset.justFocused;
    event.preventDefault();
  }, []);
  const onBlur = useCallback(
    (event: FocusEvent<HTMLElement>) => {
      const input = event.target as HTMLInputElement;
      delete input.dataset.justFocused;
      const row = rowsByKey.current.get(input.dataset.row ?? "");
      const column = input.dataset.column;
      if (!input.dataset.scoreCell || !row || !column) return;
      const [course, gate] = column.split("-");
      onCommit(row, course, Number(gate), input.value);
    },
    [onCommit],
  );

  return (
    <div data-grid-scroller className="overflow-x-auto rounded-lg bg-white shadow-sm">
      <table
        className="w-max min-w-full border-collapse text-sm"
        onInput={onInput}
        onFocus={onFocus}
        onBlur={onBlur}
        onMouseUp={onMouseUp}
        onKeyDown={handleGridKeyDown}
      >
        <thead className="bg-gray-50 text-gray-700">
          <tr>
            <th rowSpan={2} className="sticky left-0 z-20 bg-gray-50 px-3 py-2 text-left">
              ชื่อ
            </th>
            {multi && (
              <th rowSpan={2} className="px-2 py-2 text-left">
                {typeName}
              </th>
            )}
            {COURSES.map((course) => (
              <th key={course} colSpan={gates.length} className="border-l border-gray-200 px-2 py-1">
                คอร์ส {course}
              </th>
            ))}
            <th colSpan={2} className="border-l border-gray-200 px-2 py-1">
              รวมคอร์ส
            </th>
            <th rowSpan={2} className="sticky right-0 z-20 bg-gray-50 px-3 py-2">
              รวม
            </th>
          </tr>
          <tr className="text-xs text-gray-500">
            {COURSES.map((course) =>
              gates.map((gate) => (
                <th key={cellKey(course, gate)} className={`py-1 font-medium ${gate === 1 ? "border-l border-gray-200" : ""}`}>
                  {gate}
                </th>
              )),
            )}
            <th className="border-l border-gray-200 px-2 py-1 font-medium">A</th>
            <th className="px-2 py-1 font-medium">B</th>
          </tr>
        </thead>
        <tbody>
          {emptyText !== null ? (
            <tr>
              <td colSpan={columns} className="px-3 py-6 text-center text-gray-500">
                {emptyText}
              </td>
            </tr>
          ) : (
            lines.map((line) =>
              line.kind === "band" ? (
                <tr key={line.key}>
                  <td colSpan={columns} className="bg-gray-100 px-3 py-1 text-sm font-semibold text-gray-700">
                    {line.label}
                  </td>
                </tr>
              ) : (
                <GridRow
                  key={line.row.key}
                  row={line.row}
                  cells={cells[line.row.key]}
                  unsaved={unsaved[line.row.key]}
                  multi={multi}
                  gates={gates}
                />
              ),
            )
          )}
        </tbody>
      </table>
    </div>
  );
}
