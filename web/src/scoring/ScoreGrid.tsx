import {
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  type CSSProperties,
  type FocusEvent,
  type FormEvent,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import { gateNumbers } from "../domain/course";
import { digitsOnly } from "../domain/number-input";
import { gridTarget, isGridKey, scrollDeltaToShow } from "./grid-navigation";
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

/** Scrolls a cell into view, then at least 8 px inside the horizontally scrolling gates. */
export function scrollCellIntoView(input: HTMLElement) {
  input.scrollIntoView({ block: "nearest", inline: "nearest" });
  const container = input.closest<HTMLElement>("[data-grid-scroller]");
  if (!container) return;
  const delta = scrollDeltaToShow(input.getBoundingClientRect(), container.getBoundingClientRect());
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
  "h-8 w-full rounded border border-gray-300 text-center text-sm focus:border-primary focus:outline-none focus:ring-1 focus:ring-primary " +
  "data-[gio=true]:border-amber-400 data-[gio=true]:bg-amber-50 data-[gio=true]:font-bold data-[gio=true]:text-amber-700 " +
  "data-[unsaved=failed]:border-red-500 data-[unsaved=failed]:bg-red-50 data-[unsaved=failed]:text-red-700";

// Every line has one fixed height in the three columns of the grid (names, gates, totals), so
// they line up. A line off screen is neither laid out nor painted (content-visibility), which
// keeps a key stroke cheap however many lines the grid has.
const LINE = "h-10 border-b border-gray-100";
const LINE_STYLE: CSSProperties = { contentVisibility: "auto", containIntrinsicSize: "auto 2.5rem" };
const BAND = "h-8 bg-gray-100";
const EMPTY = "flex h-16 items-center";
const HEAD = "h-14 bg-gray-50 font-semibold text-gray-700";

interface CellsProps {
  row: ScoreRow;
  cells: Record<string, number> | undefined;
  unsaved: Record<string, UnsavedCell> | undefined;
  multi: boolean;
  gates: number[];
  template: string;
}

/**
 * The inputs of one line. They keep what the user types (they are not bound to the matrix);
 * when a stored value changes, the input of a cell that has no unsaved text takes it, unless the
 * user is editing that very input.
 */
const CellsLine = memo(function CellsLine({ row, cells, unsaved, multi, gates, template }: CellsProps) {
  const line = useRef<HTMLDivElement>(null);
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
  return (
    <div ref={line} data-score-line className={`${LINE} grid items-center`} style={{ ...LINE_STYLE, gridTemplateColumns: template }}>
      {multi && (
        <span className={`truncate px-2 text-xs ${row.note === null ? "text-gray-500" : "text-gray-600"}`} title={row.note ?? undefined}>
          {row.note ?? "ยังไม่มีทีม"}
        </span>
      )}
      {COURSES.map((course) =>
        gates.map((gate) => {
          const key = cellKey(course, gate);
          const stored = cells?.[key];
          return (
            <span key={key} className="px-0.5">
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
            </span>
          );
        }),
      )}
      <span className="text-center text-gray-700">{sumText(totals.a)}</span>
      <span className="text-center text-gray-700">{sumText(totals.b)}</span>
    </div>
  );
});

const NameLine = memo(function NameLine({ row }: { row: ScoreRow }) {
  return (
    <div className={`${LINE} truncate px-3 font-medium leading-10 text-gray-900`} style={LINE_STYLE} title={row.name}>
      {row.name}
    </div>
  );
});

const TotalLine = memo(function TotalLine({ rowKey, cells }: { rowKey: string; cells: Record<string, number> | undefined }) {
  const totals = rowTotals(cells);
  const filled = filledText(totals.filled);
  return (
    <div className={`${LINE} flex flex-col items-center justify-center leading-4`} style={LINE_STYLE} data-row-total={rowKey}>
      <div className="font-bold text-gray-900">{sumText(totals.total)}</div>
      {filled !== null && <div className="text-xs text-amber-700">{filled}</div>}
    </div>
  );
});

/**
 * The score matrix of one date and match type: one line per row, one input per course and gate,
 * with the names at the left and the totals at the right while the gates scroll between them.
 */
export function ScoreGrid({ lines, cells, unsaved, multi, typeName, emptyText, onCommit }: ScoreGridProps) {
  const gates = useMemo(() => gateNumbers(), []);
  const template = `${multi ? "9rem " : ""}repeat(${2 * gates.length}, 2.5rem) 3rem 3rem`;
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

  const side = (render: (row: ScoreRow) => JSX.Element, label: boolean) =>
    emptyText !== null ? (
      <div className={EMPTY} />
    ) : (
      lines.map((line) =>
        line.kind === "band" ? (
          <div key={line.key} className={`${BAND} truncate px-3 text-sm font-semibold leading-8 text-gray-700`}>
            {label ? line.label : ""}
          </div>
        ) : (
          render(line.row)
        ),
      )
    );

  return (
    <div className="flex w-fit max-w-full overflow-hidden rounded-lg bg-white text-sm shadow-sm">
      <div className="w-52 shrink-0 border-r border-gray-200">
        <div className={`${HEAD} flex items-center px-3`}>ชื่อ</div>
        {side((row) => <NameLine key={row.key} row={row} />, true)}
      </div>
      <div data-grid-scroller className="min-w-0 overflow-x-auto">
        <div
          className="w-max"
          onInput={onInput}
          onFocus={onFocus}
          onBlur={onBlur}
          onMouseUp={onMouseUp}
          onKeyDown={handleGridKeyDown}
        >
          <div className={`${HEAD} grid text-center`} style={{ gridTemplateColumns: template, gridTemplateRows: "2rem 1.5rem" }}>
            {multi && <div className="row-span-2 flex items-center truncate px-2 text-left">{typeName}</div>}
            {COURSES.map((course) => (
              <div key={course} className="flex items-center justify-center border-l border-gray-200" style={{ gridColumn: `span ${gates.length}` }}>
                คอร์ส {course}
              </div>
            ))}
            <div className="col-span-2 flex items-center justify-center border-l border-gray-200">รวมคอร์ส</div>
            {COURSES.map((course) =>
              gates.map((gate) => (
                <div key={cellKey(course, gate)} className={`text-xs font-medium text-gray-500 ${gate === 1 ? "border-l border-gray-200" : ""}`}>
                  {gate}
                </div>
              )),
            )}
            <div className="border-l border-gray-200 text-xs font-medium text-gray-500">A</div>
            <div className="text-xs font-medium text-gray-500">B</div>
          </div>
          {emptyText !== null ? (
            <div className={`${EMPTY} justify-center px-3 text-gray-500`}>{emptyText}</div>
          ) : (
            lines.map((line) =>
              line.kind === "band" ? (
                <div key={line.key} className={BAND} />
              ) : (
                <CellsLine
                  key={line.row.key}
                  row={line.row}
                  cells={cells[line.row.key]}
                  unsaved={unsaved[line.row.key]}
                  multi={multi}
                  gates={gates}
                  template={template}
                />
              ),
            )
          )}
        </div>
      </div>
      <div className="w-[4.5rem] shrink-0 border-l border-gray-200">
        <div className={`${HEAD} flex items-center justify-center`}>รวม</div>
        {side((row) => <TotalLine key={row.key} rowKey={row.key} cells={cells[row.key]} />, false)}
      </div>
    </div>
  );
}
