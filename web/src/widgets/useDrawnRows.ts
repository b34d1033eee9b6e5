// A long table of the page that draws only the rows near the screen, as the page's main area
// scrolls. Every row has one fixed height, so nothing is measured but where the table's body
// starts. Drawn always, wherever the page is scrolled: the row holding the focus with its
// neighbours (the focus is never taken away, and Tab always finds the next row), and the rows the
// page asks to keep (a row being edited). While the page prints or the export reads it, every
// row is drawn.
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type RefObject } from "react";
import { rowsWithGaps, withLinesAround, type DrawnRow } from "./drawn-rows";
import { useEveryRowDrawn } from "./useEveryRowDrawn";

// Rows drawn beyond the screen's on each side, and around the focused row.
const OVERSCAN = 10;
const FOCUS_REACH = 2;

/** The pixels of one rem, by which the rows' heights are set. */
export function remPixels(): number {
  const size = parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(size) && size > 0 ? size : 16;
}

export interface DrawnRowsOptions {
  /** The rows' keys, in order. */
  keys: readonly string[];
  /** One row's height in rem, and its bottom border in pixels. */
  rowRem: number;
  borderPx?: number;
  /** Keys of rows drawn wherever the page is scrolled (a row being edited). */
  keep?: readonly (string | null)[];
}

export interface DrawnRows {
  /** The table body: its top is where the rows start. */
  bodyRef: RefObject<HTMLTableSectionElement>;
  /** The rows to draw, each with the room of the rows left out before it. */
  rows: DrawnRow[];
  /** The room of the rows left out after the last drawn one. */
  gapAfter: number;
  /** For the body: the row that takes the focus stays drawn (rows carry `data-row-key`). */
  onFocus: (event: FocusEvent<HTMLElement>) => void;
}

/** The element of the page that scrolls (the main area), around `element`. */
const scrollerOf = (element: Element | null) => element?.closest<HTMLElement>("main") ?? null;

export function useDrawnRows({ keys, rowRem, borderPx = 1, keep = [] }: DrawnRowsOptions): DrawnRows {
  const everyRow = useEveryRowDrawn();
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const size = useMemo(() => rowRem * remPixels() + borderPx, [rowRem, borderPx]);
  const indexOf = useMemo(() => new Map(keys.map((key, i) => [key, i])), [keys]);

  // Where the body starts inside the scrolling content: read after every drawing, and whenever
  // the page above it changes its height without drawing the table (a form opening).
  const [margin, setMargin] = useState(0);
  const measure = useCallback(() => {
    const body = bodyRef.current;
    const scroller = scrollerOf(body);
    if (!body || !scroller) return;
    const top = body.getBoundingClientRect().top - scroller.getBoundingClientRect().top - scroller.clientTop + scroller.scrollTop;
    setMargin((before) => (Math.abs(before - top) < 0.5 ? before : top));
  }, []);
  useLayoutEffect(measure);
  useLayoutEffect(() => {
    const content = scrollerOf(bodyRef.current)?.firstElementChild;
    if (!content || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(content);
    return () => observer.disconnect();
  }, [measure]);

  // The row of the focus (kept when the focus leaves the table).
  const [activeKey, setActiveKey] = useState<string | null>(null);
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const row = (event.target as Element).closest<HTMLElement>("[data-row-key]");
    if (row) setActiveKey(row.dataset.rowKey ?? null);
  }, []);
  const active = activeKey === null ? -1 : (indexOf.get(activeKey) ?? -1);
  const kept = keep.map((key) => (key === null ? -1 : (indexOf.get(key) ?? -1))).filter((i) => i >= 0);
  const keptKey = kept.join(",");
  const rangeExtractor = useCallback(
    (range: Range) => {
      const drawn = withLinesAround(defaultRangeExtractor(range), active, FOCUS_REACH, range.count);
      if (keptKey === "") return drawn;
      return [...new Set([...drawn, ...keptKey.split(",").map(Number)])].sort((a, b) => a - b);
    },
    [active, keptKey],
  );
  const virtualizer = useVirtualizer({
    count: keys.length,
    getScrollElement: () => scrollerOf(bodyRef.current),
    estimateSize: useCallback(() => size, [size]),
    getItemKey: useCallback((i: number) => keys[i], [keys]),
    scrollMargin: margin,
    overscan: OVERSCAN,
    rangeExtractor,
    // The first drawing already fills a window's height; the scroller's own is read once it is there.
    initialRect: { width: 0, height: window.innerHeight },
  });

  const drawn = everyRow ? keys.map((_, i) => i) : virtualizer.getVirtualItems().map((item) => item.index);
  const { rows, gapAfter } = rowsWithGaps(drawn, keys.length, everyRow ? 0 : size);
  return { bodyRef, rows, gapAfter, onFocus };
}
