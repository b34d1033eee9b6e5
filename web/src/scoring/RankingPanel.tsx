import { memo, useRef, type ReactNode } from "react";
import { displayBadgeClass, panelGridTemplate, type PanelColumn, type PanelRow } from "./display-panels";
import { useAutoScroll } from "./useAutoScroll";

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

const SIZES = {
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
    note: "truncate text-sm",
    pad: "px-4",
  },
};

/** The blinking Gate-in-One pill of the display. */
function DisplayGateInOne({ text }: { text: string }) {
  return (
    <span className="gio-blink inline-block whitespace-nowrap rounded-full bg-white px-2 py-0.5 font-bold text-orange-700 shadow-md shadow-black/50">
      {text}
    </span>
  );
}

function columnClass(column: PanelColumn<never>, sizes: (typeof SIZES)["normal"]): string {
  if (column.text) return "truncate text-left text-xl text-white/90";
  if (column.strong) return `text-center font-bold text-yellow-300 ${sizes.strong}`;
  return `text-center text-white ${sizes.value}`;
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

  const rowLines = (copy: string): ReactNode =>
    rows.map((row) => (
      <div
        key={copy + row.key}
        className={`grid items-center gap-3 border-b border-white/10 py-2 ${sizes.pad}`}
        style={{ gridTemplateColumns: template }}
      >
        <span
          className={`flex items-center justify-center rounded-full font-bold ${sizes.badge} ${displayBadgeClass(row.rank)}`}
        >
          {row.rank ?? "–"}
        </span>
        <div className="min-w-0">
          <div className={`truncate font-bold text-white ${sizes.name}`}>{row.name}</div>
          {(row.gio !== null || row.note !== null) && (
            <div className={`mt-0.5 ${sizes.note}`}>
              {row.gio !== null && <DisplayGateInOne text={row.gio} />}
              {row.gio !== null && row.note !== null && " · "}
              {row.note !== null && <span className="text-amber-300">{row.note}</span>}
            </div>
          )}
        </div>
        {columns.map((column) => (
          <div key={column.label} className={columnClass(column as PanelColumn<never>, sizes)}>
            {column.value(row.row)}
          </div>
        ))}
      </div>
    ));

  return (
    <section className="flex h-full min-h-0 flex-col overflow-hidden rounded-xl bg-black/20" style={{ zoom: scale }}>
      <div className={`flex items-baseline justify-between gap-4 bg-black/30 py-2 font-bold ${sizes.pad}`}>
        <h2 className={`truncate ${sizes.name}`}>{title}</h2>
        <span className="shrink-0 text-xl text-white/80">
          {rows.length} {unit}
        </span>
      </div>
      <div
        className={`grid gap-3 border-b border-white/20 py-1 text-base text-white/70 ${sizes.pad}`}
        style={{ gridTemplateColumns: template }}
      >
        <span className="text-center">อันดับ</span>
        <span>ชื่อ</span>
        {columns.map((column) => (
          <span key={column.label} className={column.text ? "text-left" : "text-center"}>
            {column.label}
          </span>
        ))}
      </div>
      <div ref={viewport} className="relative min-h-0 flex-1 overflow-hidden" data-overflowing={overflowing}>
        {rows.length === 0 ? (
          <div className="flex h-full items-center justify-center text-2xl text-white/60">ยังไม่มีคะแนน</div>
        ) : (
          <div ref={moving} className="will-change-transform" data-panel-rows>
            <div ref={content}>
              {rowLines("")}
              {overflowing && <div aria-hidden className="h-16 border-b-2 border-yellow-300/40" />}
            </div>
            {overflowing && <div aria-hidden>{rowLines("copy:")}</div>}
          </div>
        )}
      </div>
    </section>
  );
}

export const RankingPanel = memo(RankingPanelImpl) as typeof RankingPanelImpl;
