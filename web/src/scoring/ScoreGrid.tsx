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
import { gridTarget, isGridKey, scrollDeltaToShow, type GridLines } from "./grid-navigation";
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
const BLOCK_SELECTOR = "[data-grid-block]";

/**
 * The line next to `line` in one direction: in its block, else at the near end of the next
 * block. The bands between lines are passed over.
 */
function neighbourLine(line: Element, step: "nextElementSibling" | "previousElementSibling"): Element | null {
  let other = line[step];
  let block: Element | null = line.parentElement;
  for (;;) {
    while (other !== null && !other.matches(LINE_SELECTOR)) other = other[step];
    if (other !== null) return other;
    block = block?.[step] ?? null;
    if (block === null || !block.matches(BLOCK_SELECTOR)) return null;
    other = step === "nextElementSibling" ? block.firstElementChild : block.lastElementChild;
  }
}

/** The grid's lines as they stand in the document; a line holds its cells' inputs in order. */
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

const INPUT_CLASS =
  "h-8 w-full rounded border border-gray-300 text-center text-sm focus:border-primary focus:outline-none focus:ring-1 focus:ring-primary " +
  "data-[gio=true]:border-amber-400 data-[gio=true]:bg-amber-50 data-[gio=true]:font-bold data-[gio=true]:text-amber-700 " +
  "data-[unsaved=failed]:border-red-500 data-[unsaved=failed]:bg-red-50 data-[unsaved=failed]:text-red-700";

// Every line has one fixed height in the three columns of the grid (names, gates, totals), so
// they line up.
const LINE = "h-10 border-b border-gray-100";
const LINE_REM = 2.5;
const BAND = "h-8 bg-gray-100";
const BAND_REM = 2;

// The lines stand in blocks of this many, the same in each column. A block off screen is neither
// laid out nor painted (content-visibility), so a key stroke does not grow with the grid. The
// blocks are few: both engines visit every such element at each change of focus (WebKitGTK) or
// of layout (Chromium).
const BLOCK_LINES = 25;

function blocksOf(lines: GridLine[]): GridLine[][] {
  const blocks: GridLine[][] = [];
  for (let i = 0; i < lines.length; i += BLOCK_LINES) blocks.push(lines.slice(i, i + BLOCK_LINES));
  return blocks;
}

function blockStyle(block: GridLine[]): CSSProperties {
  const height = block.reduce((sum, line) => sum + (line.kind === "band" ? BAND_REM : LINE_REM), 0);
  return { contentVisibility: "auto", containIntrinsicSize: `auto ${height}rem` };
}
const EMPTY = "flex h-16 items-center";
// The header rows stay at the top while the lines scroll under them.
const HEAD = "sticky top-0 z-10 h-14 bg-gray-50 font-semibold text-gray-700";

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
  const line = useRef<HTMLFormElement>(null);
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
    // Each line is a form of its own: a browser that reads the form of a focused field (Chromium's
    // autofill does, at every focus) then reads one line's inputs, not every input of the grid.
    // With many fields and no submit button, Enter never submits it.
    <form ref={line} data-score-line className={`${LINE} grid items-center`} style={{ gridTemplateColumns: template }}>
      {multi && (
        <span className={`truncate-x px-2 text-xs ${row.note === null ? "text-gray-500" : "text-gray-600"}`} title={row.note ?? undefined}>
          {row.note ?? "ยังไม่มีทีม"}
        </span>
      )}
      {COURSES.map((course) =>
        gates.map((gate) => {
          const key = cellKey(course, gate);
          const stored = cells?.[key];
          const text = unsaved?.[key]?.text ?? stored?.toString() ?? "";
          return (
            <span key={key} className="px-0.5">
              <input
                type="text"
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
      <span className="text-center text-gray-700">{sumText(totals.a)}</span>
      <span className="text-center text-gray-700">{sumText(totals.b)}</span>
    </form>
  );
});

const NameLine = memo(function NameLine({ row }: { row: ScoreRow }) {
  return (
    <div className={`${LINE} truncate-x px-3 font-medium leading-10 text-gray-900`} title={row.name}>
      {row.name}
    </div>
  );
});

const TotalLine = memo(function TotalLine({ rowKey, cells }: { rowKey: string; cells: Record<string, number> | undefined }) {
  const totals = rowTotals(cells);
  const filled = filledText(totals.filled);
  return (
    <div className={`${LINE} flex flex-col items-center justify-center leading-4`} data-row-total={rowKey}>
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
  const rowsByKey = useMemo(
    () => new Map(lines.flatMap((line) => (line.kind === "row" ? [[line.row.key, line.row] as const] : []))),
    [lines],
  );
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
      commitInput(input);
    },
    [commitInput],
  );

  const blocks = useMemo(() => blocksOf(lines), [lines]);
  // One column's lines in their blocks; a band is drawn by `band`, a row by `render`.
  const column = (band: (line: GridLine & { kind: "band" }) => JSX.Element, render: (row: ScoreRow) => JSX.Element) =>
    blocks.map((block, i) => (
      <div key={i} data-grid-block style={blockStyle(block)}>
        {block.map((line) => (line.kind === "band" ? band(line) : render(line.row)))}
      </div>
    ));
  const side = (render: (row: ScoreRow) => JSX.Element, label: boolean) =>
    emptyText !== null ? (
      <div className={EMPTY} />
    ) : (
      column(
        (line) => (
          <div key={line.key} className={`${BAND} truncate-x px-3 text-sm font-semibold leading-8 text-gray-700`}>
            {label ? line.label : ""}
          </div>
        ),
        render,
      )
    );

  return (
    <div
      ref={scroller}
      data-grid-scroller
      className="w-fit max-w-full overflow-auto rounded-lg bg-white text-sm shadow-sm print:max-h-none print:overflow-visible"
      style={SCROLLER_STYLE}
    >
      {/* Room under the last line for WebKitGTK's overlay scrollbar, which takes clicks 22 px above the edge. */}
      <div className="flex w-max pb-6">
        <div className="sticky left-0 z-20 shrink-0 border-r border-gray-200 bg-white" style={{ width: NAMES_WIDTH }}>
          <div className={`${HEAD} flex items-center px-3`}>ชื่อ</div>
          {side((row) => <NameLine key={row.key} row={row} />, true)}
        </div>
        <div
          ref={gatesColumn}
          data-grid-gates
          onInput={onInput}
          onFocus={onFocus}
          onBlur={onBlur}
          onMouseUp={onMouseUp}
          onKeyDown={handleGridKeyDown}
        >
          <div className={`${HEAD} grid text-center`} style={{ gridTemplateColumns: template, gridTemplateRows: "2rem 1.5rem" }}>
            {multi && <div className="row-span-2 flex items-center truncate-x px-2 text-left">{typeName}</div>}
            {COURSES.map((course) => (
              <div key={course} className="flex items-center justify-center border-l border-gray-200" style={{ gridColumn: `span ${gates.length}` }}>
                <span style={COURSE_TITLE_STYLE}>คอร์ส {course}</span>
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
            column(
              (line) => <div key={line.key} className={BAND} />,
              (row) => (
                <CellsLine
                  key={row.key}
                  row={row}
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
          {side((row) => <TotalLine key={row.key} rowKey={row.key} cells={cells[row.key]} />, false)}
        </div>
      </div>
    </div>
  );
});
