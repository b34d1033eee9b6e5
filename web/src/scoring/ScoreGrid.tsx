import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import {
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type FormEvent,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import { gateNumbers } from "../domain/course";
import { digitsOnly } from "../domain/number-input";
import { usePrinting } from "../paper/useEveryRowDrawn";
import { PAGE_KEYS_LIST } from "../widgets/useScrollKeys";
import { gridTarget, isGridKey, scrollDeltaToShow, withLinesAround, type GridLines } from "./grid-navigation";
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
  /** Whenever this changes, the grid scrolls back to the first gate of its first line. */
  scrollKey: string;
  onCommit: (row: ScoreRow, course: string, gate: number, text: string) => void;
}

const LINE_SELECTOR = "[data-score-line]";

/** The line next to `line` in one direction; the bands between lines are passed over. */
function neighbourLine(line: Element, step: "nextElementSibling" | "previousElementSibling"): Element | null {
  let other = line[step];
  while (other !== null && !other.matches(LINE_SELECTOR)) other = other[step];
  return other;
}

/**
 * The grid's lines as they stand in the document; a line holds its cells' inputs in order. The
 * lines next to the focused one are always drawn (see withLinesAround).
 */
const documentLines: GridLines<Element, HTMLInputElement> = {
  cells: (line) => line.querySelectorAll<HTMLInputElement>("input[data-grid]"),
  next: (line) => neighbourLine(line, "nextElementSibling"),
  previous: (line) => neighbourLine(line, "previousElementSibling"),
};

/**
 * Scrolls a cell into view, then inside its scrolling grid clear of what stays in place over the
 * gates: at least 8 px clear of the names at the left and the totals at the right, and below the
 * header rows.
 */
export function scrollCellIntoView(input: HTMLElement) {
  input.scrollIntoView({ block: "nearest", inline: "nearest" });
  const scroller = input.closest<HTMLElement>("[data-grid-scroller]");
  const gates = input.closest<HTMLElement>("[data-grid-gates]");
  if (!scroller || !gates) return;
  const width = (element: Element | null) => element?.getBoundingClientRect().width ?? 0;
  const cell = input.getBoundingClientRect();
  const box = scroller.getBoundingClientRect();
  const left = box.left + scroller.clientLeft;
  const top = box.top + scroller.clientTop;
  const dx = scrollDeltaToShow(
    { start: cell.left, end: cell.right },
    { start: left, end: left + scroller.clientWidth },
    width(gates.previousElementSibling),
    width(gates.nextElementSibling),
  );
  const dy = scrollDeltaToShow(
    { start: cell.top, end: cell.bottom },
    { start: top, end: top + scroller.clientHeight },
    gates.firstElementChild?.getBoundingClientRect().height ?? 0,
    0,
    0,
  );
  if (dx !== 0) scroller.scrollLeft += dx;
  if (dy !== 0) scroller.scrollTop += dy;
}

/**
 * The arrows and Enter move between the grid's inputs, committing the one left by its blur. The
 * target is found from the input's own line and the line next to it.
 */
export function handleGridKeyDown(event: KeyboardEvent<HTMLElement>) {
  const input = event.target as HTMLInputElement;
  // A search field empties itself on Escape; a score cell keeps what was typed, as a text field does.
  if (input.dataset?.grid && event.key === "Escape") event.preventDefault();
  if (!input.dataset?.grid || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || !isGridKey(event.key))
    return;
  const line = input.closest(LINE_SELECTOR);
  if (!line) return;
  event.preventDefault();
  const index = Array.prototype.indexOf.call(documentLines.cells(line), input);
  const target = gridTarget(documentLines, line, index, event.key);
  if (target === "blur") {
    input.blur();
  } else if (target !== null) {
    target.focus({ preventScroll: true });
    target.select();
    scrollCellIntoView(target);
  }
}

// The cells are search fields shown and announced as text fields (no clear button, the role
// "textbox"). WebKitGTK selects the whole text of a filled text field (as every focus does) the
// more slowly the more text fields follow it in the page: about 40 ms with a thousand filled
// fields after it, on every Enter and arrow. In a search field, whose inner parts end with its
// clear button, the same selection takes 1 to 2 ms wherever it stands (measured, as in a number
// field).
const INPUT_TYPE = "search";
const INPUT_CLASS =
  "[&::-webkit-search-cancel-button]:hidden [&::-webkit-search-decoration]:hidden " +
  "h-8 w-full rounded border border-gray-300 text-center text-sm focus:border-primary focus:outline-none focus:ring-1 focus:ring-primary " +
  "data-[gio=true]:border-amber-400 data-[gio=true]:bg-amber-50 data-[gio=true]:font-bold data-[gio=true]:text-amber-700 " +
  "data-[unsaved=failed]:border-red-500 data-[unsaved=failed]:bg-red-50 data-[unsaved=failed]:text-red-700";

// Every line has one fixed height in the three columns of the grid (names, gates, totals), so
// they line up.
const LINE = "h-10 border-b border-gray-100";
const LINE_REM = 2.5;
const BAND = "h-8 bg-gray-100";
const BAND_REM = 2;

// Only the lines near the screen are drawn (the grid may have thousands): those in the scroller's
// height and this many more on each side, and always the line holding the focus with its
// neighbours (withLinesAround).
const OVERSCAN = 12;
const HEAD_REM = 3.5;
// The header rows above the lines: the course headings, then the gate numbers.
const HEADER_ROWS = 2;

/** The pixels of one rem, by which the lines' heights are set. */
function remPixels(): number {
  const size = parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(size) && size > 0 ? size : 16;
}

const lineKey = (line: GridLine) => (line.kind === "band" ? line.key : line.row.key);

const EMPTY = "flex h-16 items-center";
// The header rows stay at the top while the lines scroll under them.
const HEAD = "sticky top-0 z-10 h-14 bg-gray-50 font-semibold text-gray-700"; // HEAD_REM high

// The names and the totals stay at the left and the right while the gates scroll under them.
const NAMES_WIDTH = "13rem";
const TOTALS_WIDTH = "4.5rem";
// A course heading spans its gates; its text stays in sight, clear of the names and the totals,
// while any of its gates are.
const COURSE_TITLE_STYLE: CSSProperties = {
  position: "sticky",
  left: `calc(${NAMES_WIDTH} + 0.5rem)`,
  right: `calc(${TOTALS_WIDTH} + 0.5rem)`,
};
// The grid fills at most the window's height, less room to see where it starts and ends, so its
// header rows are in sight whenever any of its lines are.
const SCROLLER_STYLE: CSSProperties = { maxHeight: "calc(100vh - 4rem)" };

/**
 * Where a line stands in its column: `top` pixels below the header rows while only the lines near
 * the screen are drawn, or in the flow of the column (null) when every line is.
 */
function placed(top: number | null, style?: CSSProperties): CSSProperties | undefined {
  if (top === null) return style;
  return { ...style, position: "absolute", top, left: 0, right: 0 };
}

interface CellsProps {
  row: ScoreRow;
  /** The line's place among the grid's rows, counting the two header rows (for screen readers). */
  rowIndex: number;
  top: number | null;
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
const CellsLine = memo(function CellsLine({ row, rowIndex, top, cells, unsaved, multi, gates, template }: CellsProps) {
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
    <div
      ref={line}
      data-score-line
      role="row"
      aria-rowindex={rowIndex}
      aria-label={row.name}
      className={`${LINE} grid items-center`}
      style={placed(top, { gridTemplateColumns: template })}
    >
      {multi && (
        <span
          role="gridcell"
          className={`truncate-x px-2 text-xs ${row.note === null ? "text-gray-500" : "text-gray-600"}`}
          title={row.note ?? undefined}
        >
          {row.note ?? "ยังไม่มีทีม"}
        </span>
      )}
      {/* The cells of each line are a form of their own: a browser that reads the form of a focused
          field (Chromium's autofill does, at every focus) then reads one line's inputs, not those of
          every line drawn. With many fields and no submit button, Enter never submits it. */}
      <form className="contents">
        {COURSES.map((course) =>
          gates.map((gate) => {
            const key = cellKey(course, gate);
            const stored = cells?.[key];
            const text = unsaved?.[key]?.text ?? stored?.toString() ?? "";
            return (
              <span key={key} role="gridcell" className="px-0.5">
                <input
                  type={INPUT_TYPE}
                  role="textbox"
                  inputMode="numeric"
                  autoComplete="off"
                  aria-label={`${row.name} ${key}`}
                  defaultValue={text}
                  title={stored === 1 ? "Gate in One" : undefined}
                  data-score-cell="1"
                  data-grid={GRID}
                  data-row={row.key}
                  data-column={key}
                  data-gio={text === "1" ? "true" : "false"}
                  data-unsaved={unsaved?.[key]?.state}
                  className={INPUT_CLASS}
                />
              </span>
            );
          }),
        )}
      </form>
      <span role="gridcell" className="text-center text-gray-700">
        {sumText(totals.a)}
      </span>
      <span role="gridcell" className="text-center text-gray-700">
        {sumText(totals.b)}
      </span>
    </div>
  );
});

const NameLine = memo(function NameLine({ row, top }: { row: ScoreRow; top: number | null }) {
  return (
    <div className={`${LINE} truncate-x px-3 font-medium leading-10 text-gray-900`} style={placed(top)} title={row.name}>
      {row.name}
    </div>
  );
});

const TotalLine = memo(function TotalLine({
  rowKey,
  top,
  cells,
}: {
  rowKey: string;
  top: number | null;
  cells: Record<string, number> | undefined;
}) {
  const totals = rowTotals(cells);
  const filled = filledText(totals.filled);
  return (
    <div className={`${LINE} flex flex-col items-center justify-center leading-4`} style={placed(top)} data-row-total={rowKey}>
      <div className="font-bold text-gray-900">{sumText(totals.total)}</div>
      {filled !== null && <div className="text-xs text-amber-700">{filled}</div>}
    </div>
  );
});

/**
 * The score matrix of one date and match type: one line per row, one input per course and gate,
 * with the names at the left, the totals at the right and the header rows at the top while the
 * gates and the lines scroll between them.
 */
export const ScoreGrid = memo(function ScoreGrid({
  lines,
  cells,
  unsaved,
  multi,
  typeName,
  emptyText,
  scrollKey,
  onCommit,
}: ScoreGridProps) {
  const gates = useMemo(() => gateNumbers(), []);
  const template = `${multi ? "9rem " : ""}repeat(${2 * gates.length}, 2.5rem) 3rem 3rem`;
  const scroller = useRef<HTMLDivElement>(null);
  const gatesColumn = useRef<HTMLDivElement>(null);
  // Each row by its key, the line index of each row key, and each line's place among the rows
  // (counting the two header rows), in one pass over the lines.
  const { rowsByKey, lineOfRow, rowIndexes, rowCount } = useMemo(() => {
    const rowsByKey = new Map<string, ScoreRow>();
    const lineOfRow = new Map<string, number>();
    const rowIndexes: number[] = [];
    lines.forEach((line, i) => {
      if (line.kind === "row") {
        rowsByKey.set(line.row.key, line.row);
        lineOfRow.set(line.row.key, i);
      }
      rowIndexes.push(HEADER_ROWS + rowsByKey.size);
    });
    return { rowsByKey, lineOfRow, rowIndexes, rowCount: rowsByKey.size };
  }, [lines]);
  const latest = useRef({ rowsByKey, onCommit });
  latest.current = { rowsByKey, onCommit };

  const commitInput = useCallback((input: HTMLInputElement) => {
    const row = latest.current.rowsByKey.get(input.dataset.row ?? "");
    const column = input.dataset.column;
    if (!input.dataset.scoreCell || !row || !column) return;
    const [course, gate] = column.split("-");
    latest.current.onCommit(row, course, Number(gate), input.value);
  }, []);

  // A cell still being edited when the page goes without the focus leaving it first (a reload,
  // the tab closing, a route change through the history) is committed then.
  useLayoutEffect(() => {
    const commitFocused = () => {
      const input = document.activeElement;
      if (input instanceof HTMLInputElement && gatesColumn.current?.contains(input)) commitInput(input);
    };
    window.addEventListener("pagehide", commitFocused);
    return () => {
      window.removeEventListener("pagehide", commitFocused);
      commitFocused();
    };
  }, [commitInput]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    element.scrollLeft = 0;
    element.scrollTop = 0;
  }, [scrollKey]);

  const onInput = useCallback((event: FormEvent<HTMLElement>) => {
    const input = event.target as HTMLInputElement;
    if (!input.dataset.scoreCell) return;
    const digits = digitsOnly(input.value);
    if (digits !== input.value) input.value = digits;
    input.dataset.gio = digits === "1" ? "true" : "false";
  }, []);
  // The row of the focused cell (kept when the focus leaves the grid): it stays drawn with its
  // neighbours, wherever the grid is scrolled.
  const [activeRow, setActiveRow] = useState<string | null>(null);
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const input = event.target as HTMLInputElement;
    if (!input.dataset.scoreCell) return;
    input.select();
    input.dataset.justFocused = "1";
    setActiveRow(input.dataset.row ?? null);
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
      commitInput(input);
    },
    [commitInput],
  );

  const printing = usePrinting();
  const rem = useMemo(remPixels, []);
  const activeLine = activeRow === null ? -1 : (lineOfRow.get(activeRow) ?? -1);
  const rangeExtractor = useCallback(
    (range: Range) => withLinesAround(defaultRangeExtractor(range), activeLine, range.count),
    [activeLine],
  );
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scroller.current,
    estimateSize: useCallback((i: number) => (lines[i].kind === "band" ? BAND_REM : LINE_REM) * rem, [lines, rem]),
    getItemKey: useCallback((i: number) => lineKey(lines[i]), [lines]),
    scrollMargin: HEAD_REM * rem,
    overscan: OVERSCAN,
    rangeExtractor,
    // The first drawing already fills a window's height; the scroller's own is read once it is there.
    initialRect: { width: 0, height: window.innerHeight },
  });
  const margin = HEAD_REM * rem;
  const drawn = printing
    ? lines.map((_, index) => ({ index, top: null }))
    : virtualizer.getVirtualItems().map((item) => ({ index: item.index, top: item.start - margin }));

  // One column's lines as drawn: a band by `band`, a row by `render`, each at its place.
  const column = (
    band: (line: GridLine & { kind: "band" }, top: number | null) => JSX.Element,
    render: (row: ScoreRow, index: number, top: number | null) => JSX.Element,
  ) => (
    <div style={printing ? undefined : { position: "relative", height: virtualizer.getTotalSize() }}>
      {drawn.map(({ index, top }) => {
        const line = lines[index];
        return line.kind === "band" ? band(line, top) : render(line.row, index, top);
      })}
    </div>
  );
  const side = (render: (row: ScoreRow, top: number | null) => JSX.Element, label: boolean) =>
    emptyText !== null ? (
      <div className={EMPTY} />
    ) : (
      column(
        (line, top) => (
          <div key={line.key} className={`${BAND} truncate-x px-3 text-sm font-semibold leading-8 text-gray-700`} style={placed(top)}>
            {label ? line.label : ""}
          </div>
        ),
        (row, _, top) => render(row, top),
      )
    );

  return (
    <div
      ref={scroller}
      data-grid-scroller
      {...PAGE_KEYS_LIST}
      className="w-fit max-w-full overflow-auto rounded-lg bg-white text-sm shadow-sm print:max-h-none print:overflow-visible"
      style={SCROLLER_STYLE}
    >
      {/* Room under the last line for WebKitGTK's overlay scrollbar, which takes clicks 22 px above the edge. */}
      <div className="flex w-max pb-6">
        <div className="sticky left-0 z-20 shrink-0 border-r border-gray-200 bg-white" style={{ width: NAMES_WIDTH }}>
          <div className={`${HEAD} flex items-center px-3`}>ชื่อ</div>
          {side((row, top) => <NameLine key={row.key} row={row} top={top} />, true)}
        </div>
        {/* For screen readers the gates are a grid of rows (only those near the screen are drawn,
            so each says its place among them); every input names its row and cell. */}
        <div
          ref={gatesColumn}
          data-grid-gates
          role="grid"
          aria-rowcount={HEADER_ROWS + rowCount}
          onInput={onInput}
          onFocus={onFocus}
          onBlur={onBlur}
          onMouseUp={onMouseUp}
          onKeyDown={handleGridKeyDown}
        >
          <div className={`${HEAD} grid text-center`} style={{ gridTemplateColumns: template, gridTemplateRows: "2rem 1.5rem" }}>
            <div role="row" aria-rowindex={1} className="contents">
              {multi && (
                <div role="columnheader" aria-rowspan={2} className="row-span-2 flex items-center truncate-x px-2 text-left">
                  {typeName}
                </div>
              )}
              {COURSES.map((course) => (
                <div
                  key={course}
                  role="columnheader"
                  aria-colspan={gates.length}
                  className="flex items-center justify-center border-l border-gray-200"
                  style={{ gridColumn: `span ${gates.length}` }}
                >
                  <span style={COURSE_TITLE_STYLE}>คอร์ส {course}</span>
                </div>
              ))}
              <div role="columnheader" aria-colspan={2} className="col-span-2 flex items-center justify-center border-l border-gray-200">
                รวมคอร์ส
              </div>
            </div>
            <div role="row" aria-rowindex={2} className="contents">
              {COURSES.map((course) =>
                gates.map((gate) => (
                  <div
                    key={cellKey(course, gate)}
                    role="columnheader"
                    className={`text-xs font-medium text-gray-500 ${gate === 1 ? "border-l border-gray-200" : ""}`}
                  >
                    {gate}
                  </div>
                )),
              )}
              <div role="columnheader" className="border-l border-gray-200 text-xs font-medium text-gray-500">
                A
              </div>
              <div role="columnheader" className="text-xs font-medium text-gray-500">
                B
              </div>
            </div>
          </div>
          {emptyText !== null ? (
            <div className={`${EMPTY} justify-center px-3 text-gray-500`}>{emptyText}</div>
          ) : (
            column(
              (line, top) => <div key={line.key} className={BAND} style={placed(top)} />,
              (row, index, top) => (
                <CellsLine
                  key={row.key}
                  row={row}
                  rowIndex={rowIndexes[index]}
                  top={top}
                  cells={cells[row.key]}
                  unsaved={unsaved[row.key]}
                  multi={multi}
                  gates={gates}
                  template={template}
                />
              ),
            )
          )}
        </div>
        <div className="sticky right-0 z-20 shrink-0 border-l border-gray-200 bg-white" style={{ width: TOTALS_WIDTH }}>
          <div className={`${HEAD} flex items-center justify-center`}>รวม</div>
          {side((row, top) => <TotalLine key={row.key} rowKey={row.key} top={top} cells={cells[row.key]} />, false)}
        </div>
      </div>
    </div>
  );
});
