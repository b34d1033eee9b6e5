// Long lists of the page that draw only what is near the screen, as the page's main area scrolls:
// the rows of a table (one fixed height each, so nothing is measured but where the table's body
// starts), the rows of a table whose heights differ (each worked out from its data, and measured
// once drawn) and a column of cards (each measured once drawn). Drawn always, wherever the page is
// scrolled: the row or card holding the focus with its neighbours (the focus is never taken
// away, and Tab always finds the next one), and those the page asks to keep (a row being edited,
// a card being renamed). While the page prints or the export reads it, every row is drawn.
import {
  defaultRangeExtractor,
  observeElementOffset,
  observeElementRect,
  useVirtualizer,
  type Range,
  type Virtualizer,
} from "@tanstack/react-virtual";
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type RefObject } from "react";
import { rowsWithGaps, withLinesAround, type DrawnRow } from "./drawn-rows";
import { everyRowHeld } from "../paper/every-row";
import { useEveryRowDrawn, useEveryRowOf } from "../paper/useEveryRowDrawn";

// Rows drawn beyond the screen's on each side, and around the focused row.
const OVERSCAN = 6;
const FOCUS_REACH = 2;

// While every row is drawn for paper, the main area is laid out as it prints: as tall as the page
// and not scrolled. A list keeps what it knew of the main area on screen meanwhile, so that the
// moment the hold ends it draws the rows near the screen again, not every row of a main area as
// tall as the page, nor those at its top.
const observeScreenRect: typeof observeElementRect<HTMLElement> = (instance, cb) =>
  observeElementRect(instance, (rect) => {
    if (!everyRowHeld()) cb(rect);
  });
const observeScreenOffset: typeof observeElementOffset<HTMLElement> = (instance, cb) =>
  observeElementOffset(instance, (offset, isScrolling) => {
    if (!everyRowHeld()) cb(offset, isScrolling);
  });

/** The pixels of one rem, by which the rows' heights are set. */
export function remPixels(): number {
  const size = parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(size) && size > 0 ? size : 16;
}

/** The element of the page that scrolls (the main area), around `element`. */
const scrollerOf = (element: Element | null) => element?.closest<HTMLElement>("main") ?? null;

interface ListOptions {
  /** The keys of the rows (or cards), in order. */
  keys: readonly string[];
  /** Keys of those drawn wherever the page is scrolled. */
  keep: readonly (string | null)[];
  /** The height of each, in pixels, until it is measured (or always, when it is not). */
  estimate: (index: number) => number;
  /** Drawn beyond the screen on each side, and around the focused one: a table's rows by default. */
  overscan?: number;
  reach?: number;
  /**
   * True while every row is drawn for paper or the export: the rows' sizes then are not their
   * sizes on screen (paper mode lays them out across the paper), and the sizes measured on
   * screen are kept, so that the view does not move when the rows are drawn near the screen again.
   */
  keepSizes?: boolean;
}

/** Where a list starts: at the top of its first element, or at the bottom of the one above it. */
type ListStart = { element: HTMLElement | null; edge: "top" | "bottom" };

/**
 * The virtualizer of a list inside the page's scrolling main area, starting where `start` says:
 * where that is inside the scrolling content is read after every drawing, and whenever the page
 * changes its height without drawing the list (a form opening above it).
 */
function useListInMain(
  start: () => ListStart,
  { keys, keep, estimate, overscan = OVERSCAN, reach = FOCUS_REACH, keepSizes = false }: ListOptions,
) {
  const indexOf = useMemo(() => new Map(keys.map((key, i) => [key, i])), [keys]);
  const [margin, setMargin] = useState(0);
  // Not while every row is drawn: the list keeps where it starts on screen (as its viewport), and
  // a read of the page laid out with every row takes seconds, at every drawing.
  const everyRow = useRef(keepSizes);
  everyRow.current = keepSizes;
  const measure = useCallback(() => {
    if (everyRow.current || everyRowHeld()) return;
    const { element, edge } = start();
    const scroller = scrollerOf(element);
    if (!element || !scroller) return;
    const top = element.getBoundingClientRect()[edge] - scroller.getBoundingClientRect().top - scroller.clientTop + scroller.scrollTop;
    setMargin((before) => (Math.abs(before - top) < 0.5 ? before : top));
  }, [start]);
  useLayoutEffect(measure);
  useLayoutEffect(() => {
    const content = scrollerOf(start().element)?.firstElementChild;
    if (!content || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(content);
    return () => observer.disconnect();
  }, [measure, start]);

  // The one holding the focus (kept when the focus leaves the list).
  const [activeKey, setActiveKey] = useState<string | null>(null);
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const item = (event.target as Element).closest<HTMLElement>("[data-row-key]");
    if (item) setActiveKey(item.dataset.rowKey ?? null);
  }, []);
  const active = activeKey === null ? -1 : (indexOf.get(activeKey) ?? -1);
  const keptKey = keep
    .map((key) => (key === null ? -1 : (indexOf.get(key) ?? -1)))
    .filter((i) => i >= 0)
    .join(",");
  const rangeExtractor = useCallback(
    (range: Range) => {
      const drawn = withLinesAround(defaultRangeExtractor(range), active, reach, range.count);
      if (keptKey === "") return drawn;
      return [...new Set([...drawn, ...keptKey.split(",").map(Number)])].sort((a, b) => a - b);
    },
    [active, keptKey, reach],
  );
  const virtualizer: Virtualizer<HTMLElement, HTMLElement> = useVirtualizer({
    count: keys.length,
    getScrollElement: () => scrollerOf(start().element),
    estimateSize: estimate,
    getItemKey: useCallback((i: number) => keys[i], [keys]),
    scrollMargin: margin,
    overscan,
    rangeExtractor,
    // The first drawing already fills a window's height; the scroller's own is read once it is there.
    initialRect: { width: 0, height: window.innerHeight },
    useCachedMeasurements: keepSizes,
    observeElementRect: observeScreenRect,
    observeElementOffset: observeScreenOffset,
  });
  useFocusFollowed(start, activeKey, active);
  return { virtualizer, margin, onFocus };
}

/**
 * When a change of the list's order moves the row holding the focus (an athlete's first score
 * takes it to the top), the page scrolls with it: the row stands where it stood on screen, so
 * that the next key goes on from there instead of the view jumping to wherever the row went.
 * Where the row stands in the scrolling content is read after every drawing.
 */
function useFocusFollowed(start: () => ListStart, activeKey: string | null, active: number) {
  const last = useRef<{ key: string | null; index: number; at: number | null }>({ key: null, index: -1, at: null });
  useLayoutEffect(() => {
    // Not while every row is held (see useListInMain): the list's order does not change then.
    if (everyRowHeld()) return;
    const scroller = scrollerOf(start().element);
    const row =
      activeKey === null || !scroller
        ? undefined
        : Array.from(scroller.querySelectorAll<HTMLElement>("[data-row-key]")).find((element) => element.dataset.rowKey === activeKey);
    const at = row && scroller ? row.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop : null;
    const before = last.current;
    last.current = { key: activeKey, index: active, at };
    const moved = before.key === activeKey && before.index >= 0 && active >= 0 && before.index !== active;
    if (!moved || at === null || before.at === null || !scroller || !row?.contains(document.activeElement)) return;
    scroller.scrollTop += at - before.at;
  });
}

/** The places of the first `limit` of `count` rows. */
const firstRows = (count: number, limit: number) => Array.from({ length: Math.min(count, limit) }, (_, i) => i);

export interface DrawnRowsOptions {
  /** The rows' keys, in order. */
  keys: readonly string[];
  /** One row's height in rem, and its bottom border in pixels. */
  rowRem: number;
  borderPx?: number;
  /** Keys of rows drawn wherever the page is scrolled (a row being edited). */
  keep?: readonly (string | null)[];
  /**
   * False while what the rows are drawn with is not known yet (the widths of their columns):
   * on screen the rows then take their room undrawn, and are drawn once, when it is.
   */
  ready?: boolean;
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
  /** True while every row is drawn, for paper or the export: then also what only paper shows. */
  everyRow: boolean;
}

/** The rows of a table body to draw, all of one height (see the top of this file). */
export function useDrawnRows({ keys, rowRem, borderPx = 1, keep = [], ready = true }: DrawnRowsOptions): DrawnRows {
  const { everyRow, limit } = useEveryRowOf(keys.length);
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const size = useMemo(() => rowRem * remPixels() + borderPx, [rowRem, borderPx]);
  const estimate = useCallback(() => size, [size]);
  const start = useCallback((): ListStart => ({ element: bodyRef.current, edge: "top" }), []);
  const { virtualizer, onFocus } = useListInMain(start, { keys, keep, estimate, keepSizes: everyRow });
  const drawn = everyRow ? firstRows(keys.length, limit) : ready ? virtualizer.getVirtualItems().map((item) => item.index) : [];
  const { rows, gapAfter } = rowsWithGaps(drawn, keys.length, everyRow ? 0 : size);
  return { bodyRef, rows, gapAfter, onFocus, everyRow };
}

export interface MeasuredRowsOptions {
  /** The rows' keys, in order. */
  keys: readonly string[];
  /** A row's height in pixels as worked out from its data (with its rule), until it is measured. */
  estimate: (index: number) => number;
  /** Keys of rows drawn wherever the page is scrolled. */
  keep?: readonly (string | null)[];
  /** As in DrawnRowsOptions. */
  ready?: boolean;
}

export interface MeasuredRows extends DrawnRows {
  /** For each drawn row's element (which carries `data-index`): measures its height on screen. */
  measure: (element: HTMLElement | null) => void;
  /**
   * For the table's head, instead of `bodyRef`, where the rows are bodies of their own (whose
   * first drawn one is not the list's first): the rows start at its bottom.
   */
  headRef: RefObject<HTMLTableSectionElement>;
}

const measureNothing = () => {};

/**
 * The rows of a table body (or the bodies of a table) to draw, whose heights differ: each counts
 * its estimate until it is drawn and measured (see the top of this file). `bodyRef` goes on the
 * first body: its top is where the rows start.
 */
export function useMeasuredRows({ keys, estimate, keep = [], ready = true }: MeasuredRowsOptions): MeasuredRows {
  const { everyRow, limit } = useEveryRowOf(keys.length);
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const headRef = useRef<HTMLTableSectionElement>(null);
  const start = useCallback(
    (): ListStart => (headRef.current ? { element: headRef.current, edge: "bottom" } : { element: bodyRef.current, edge: "top" }),
    [],
  );
  const { virtualizer, margin, onFocus } = useListInMain(start, { keys, keep, estimate, keepSizes: everyRow });
  // Rows drawn for paper are not measured: their height there is not their height here.
  if (everyRow) {
    return { bodyRef, headRef, ...rowsWithGaps(firstRows(keys.length, limit), keys.length, 0), onFocus, measure: measureNothing, everyRow };
  }
  const items = ready ? virtualizer.getVirtualItems() : [];
  let end = margin;
  const rows = items.map((item) => {
    const row = { index: item.index, gapBefore: item.start - end };
    end = item.end;
    return row;
  });
  return { bodyRef, headRef, rows, gapAfter: virtualizer.getTotalSize() + margin - end, onFocus, measure: virtualizer.measureElement, everyRow };
}

export interface DrawnItems {
  /** The list's box: it is as high as all its items, and they stand inside it where they belong. */
  listRef: RefObject<HTMLDivElement>;
  height: number;
  /** The items to draw, each `top` pixels below the list's top. */
  items: { index: number; top: number }[];
  /** For each drawn item's element (which carries `data-index`): measures its height. */
  measure: (element: HTMLElement | null) => void;
  /** For the list: the item that takes the focus stays drawn (items carry `data-row-key`). */
  onFocus: (event: FocusEvent<HTMLElement>) => void;
}

/**
 * The items of a column of cards of different heights to draw (see the top of this file): each
 * is measured once drawn, those not drawn yet count `estimateRem` high.
 */
export function useDrawnItems({ keys, estimateRem, keep = [] }: { keys: readonly string[]; estimateRem: number; keep?: readonly (string | null)[] }): DrawnItems {
  const listRef = useRef<HTMLDivElement>(null);
  const estimate = useMemo(() => {
    const size = estimateRem * remPixels();
    return () => size;
  }, [estimateRem]);
  const start = useCallback((): ListStart => ({ element: listRef.current, edge: "top" }), []);
  // The cards do not print: while the page prints (laid out for paper, where they are not shown)
  // they keep the sizes they have on screen, so that the page stands where it stood afterwards.
  const keepSizes = useEveryRowDrawn();
  const { virtualizer, margin, onFocus } = useListInMain(start, { keys, keep, estimate, overscan: 2, reach: 1, keepSizes });
  const items = virtualizer.getVirtualItems().map((item) => ({ index: item.index, top: item.start - margin }));
  return { listRef, height: virtualizer.getTotalSize(), items, measure: virtualizer.measureElement, onFocus };
}
