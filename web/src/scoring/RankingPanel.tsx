import { memo, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from "react";
import { displayBadgeClass, panelGridTemplate, type PanelColumn, type PanelRow } from "./display-panels";
import { measureOnResize, useAutoScroll } from "./useAutoScroll";

export interface RankingPanelProps<R = unknown> {
  title: string;
  rows: PanelRow<R>[];
  columns: PanelColumn<R>[];
  /** Shown after the row count. */
  unit?: string;
  compact: boolean;
  /** The font scale, applied to the whole panel. */
  scale: number;
}

interface Sizes {
  badge: string;
  name: string;
  strong: string;
  value: string;
  note: string;
  pad: string;
}

const SIZES: Record<"normal" | "compact", Sizes> = {
  normal: {
    badge: "h-12 w-12 text-2xl",
    name: "text-3xl",
    strong: "text-4xl",
    value: "text-3xl",
    note: "text-base",
    pad: "px-6",
  },
  compact: {
    badge: "h-10 w-10 text-xl",
    name: "text-2xl",
    strong: "text-3xl",
    value: "text-2xl",
    note: "truncate-x text-sm",
    pad: "px-4",
  },
};

/**
 * The blinking Gate-in-One pill of the display. Several gates make a long text: on a full-size
 * line it wraps within the name's column (a pill of one line, a rounded box of two), where on one
 * line it would run over the next column; a compact line cuts it with the rest of its line.
 */
function DisplayGateInOne({ text, wrap }: { text: string; wrap: boolean }) {
  const fit = wrap ? "max-w-full whitespace-normal [overflow-wrap:anywhere]" : "whitespace-nowrap";
  return (
    <span className={`gio-blink inline-block rounded-2xl bg-white px-2 py-0.5 font-bold text-orange-700 shadow-md shadow-black/50 ${fit}`}>
      {text}
    </span>
  );
}

function columnClass(column: PanelColumn<never>, sizes: Sizes): string {
  if (column.text) return "truncate-x text-left text-xl text-white/90";
  if (column.strong) return `text-center font-bold text-yellow-300 ${sizes.strong}`;
  return `text-center text-white ${sizes.value}`;
}

interface LineProps {
  rank: number | null;
  name: string;
  note: string | null;
  gio: string | null;
  /** One value and one class per column. */
  cells: ReactNode[];
  classes: string[];
  sizes: Sizes;
}

const sameItems = (a: readonly unknown[], b: readonly unknown[]) => a.length === b.length && a.every((item, i) => item === b[i]);

/**
 * One ranked line. A reload brings new row records every 5 seconds; a line whose texts and
 * figures stay the same is not drawn again.
 */
const PanelLine = memo(
  function PanelLine({ rank, name, note, gio, cells, classes, sizes }: LineProps) {
    return (
      <div className={`grid grid-cols-[var(--panel-columns)] items-center gap-3 border-b border-white/10 py-2 ${sizes.pad}`}>
        <span className={`flex items-center justify-center rounded-full font-bold ${sizes.badge} ${displayBadgeClass(rank)}`}>
          {rank ?? "–"}
        </span>
        <div className="min-w-0">
          <div className={`truncate-x font-bold text-white ${sizes.name}`}>{name}</div>
          {(gio !== null || note !== null) && (
            <div className={`mt-0.5 ${sizes.note}`}>
              {gio !== null && <DisplayGateInOne text={gio} wrap={sizes === SIZES.normal} />}
              {gio !== null && note !== null && " · "}
              {note !== null && <span className="text-amber-300">{note}</span>}
            </div>
          )}
        </div>
        {cells.map((cell, i) => (
          <div key={i} className={classes[i]}>
            {cell}
          </div>
        ))}
      </div>
    );
  },
  (a, b) =>
    a.rank === b.rank &&
    a.name === b.name &&
    a.note === b.note &&
    a.gio === b.gio &&
    a.sizes === b.sizes &&
    sameItems(a.cells, b.cells) &&
    sameItems(a.classes, b.classes),
);

/**
 * How many rows the second copy needs while the rows overflow: those of the first copy that start
 * within one viewport height of its top, and one more. When the loop wraps, only these can be in
 * view below the separator, so the copy holds them alone rather than every row again.
 */
function useRowsAtTheWrap(viewport: RefObject<HTMLElement>, content: RefObject<HTMLElement>, overflowing: boolean, rows: unknown) {
  const [count, setCount] = useState(0);
  useLayoutEffect(() => {
    const viewportElement = viewport.current;
    const contentElement = content.current;
    if (!overflowing || !viewportElement || !contentElement) return;
    const measure = () => {
      const height = viewportElement.clientHeight;
      const lines = Array.from(contentElement.children) as HTMLElement[];
      const starting = lines.slice(0, -1).filter((line) => line.offsetTop - contentElement.offsetTop < height).length;
      setCount(starting + 1);
    };
    return measureOnResize(measure, viewportElement, contentElement);
  }, [viewport, content, overflowing, rows]);
  return count;
}

/**
 * One ranking table of a display window, readable from a distance: rank badges, names with their
 * Gate-in-One chip and note, and large figures. Rows that do not fit scroll in an endless loop.
 */
function RankingPanelImpl<R>({ title, rows, columns, unit = "คน", compact, scale }: RankingPanelProps<R>) {
  const sizes = compact ? SIZES.compact : SIZES.normal;
  const template = panelGridTemplate(columns, compact);
  const viewport = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const moving = useRef<HTMLDivElement>(null);
  const overflowing = useAutoScroll(viewport, content, moving, rows.length > 0);
  const repeated = useRowsAtTheWrap(viewport, content, overflowing, rows);

  const classes = columns.map((column) => columnClass(column as PanelColumn<never>, sizes));
  // Each line stands for a place in the ranking, not for an athlete: when a score moves an athlete
  // up, the lines in between take new texts, where lines by athlete would each be moved in the
  // page and built again by the web engine (hundreds of lines, 0.1 to 0.3 s in WebKitGTK).
  const rowLines = (copy: string, count = rows.length): ReactNode =>
    rows
      .slice(0, count)
      .map((row, place) => (
        <PanelLine
          key={copy + place}
          rank={row.rank}
          name={row.name}
          note={row.note}
          gio={row.gio}
          cells={columns.map((column) => column.value(row.row))}
          classes={classes}
          sizes={sizes}
        />
      ));

  return (
    <section
      className="flex h-full min-h-0 flex-col overflow-hidden rounded-xl bg-black/20"
      style={{ zoom: scale, "--panel-columns": template } as CSSProperties}
    >
      <div className={`flex items-baseline justify-between gap-4 bg-black/30 py-2 font-bold ${sizes.pad}`}>
        <h2 className={`truncate-x ${sizes.name}`}>{title}</h2>
        <span className="shrink-0 text-xl text-white/80">
          {rows.length} {unit}
        </span>
      </div>
      <div className={`grid grid-cols-[var(--panel-columns)] gap-3 border-b border-white/20 py-1 text-base text-white/70 ${sizes.pad}`}>
        <span className="text-center">อันดับ</span>
        <span>ชื่อ</span>
        {columns.map((column) => (
          <span key={column.label} className={column.text ? "text-left" : "text-center"}>
            {column.label}
          </span>
        ))}
      </div>
      {/* The room above the rows keeps the marks over the first name whole while the rows stand. */}
      <div ref={viewport} className="relative min-h-0 flex-1 overflow-hidden pt-2" data-overflowing={overflowing}>
        {rows.length === 0 ? (
          <div className="flex h-full items-center justify-center text-2xl text-white/60">ยังไม่มีคะแนน</div>
        ) : (
          <div ref={moving} className="will-change-transform" data-panel-rows>
            <div ref={content}>
              {rowLines("")}
              {overflowing && <div aria-hidden className="h-16 border-b-2 border-yellow-300/40" />}
            </div>
            {overflowing && <div aria-hidden>{rowLines("copy:", repeated)}</div>}
          </div>
        )}
      </div>
    </section>
  );
}

export const RankingPanel = memo(RankingPanelImpl) as typeof RankingPanelImpl;
