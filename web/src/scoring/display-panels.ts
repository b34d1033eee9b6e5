// The shapes and the arithmetic of the ranking display's panels: the rows and columns a panel
// shows, the rank badge colours, the endless scroll's step and the sponsor ticker's items.

import type { ReactNode } from "react";
import { bahtText } from "../domain/money-text";
import type { Sponsor } from "../domain/records";

/** One ranked line of a panel; `row` is the engine's record the columns read. */
export interface PanelRow<R = unknown> {
  key: string;
  rank: number | null;
  name: string;
  row: R;
  note: string | null;
  /** The Gate-in-One text of the row's card, or null. */
  gio: string | null;
}

export interface PanelColumn<R = unknown> {
  /** Header text, also the column's identity. */
  label: string;
  value: (row: R) => ReactNode;
  /** Left-aligned running text. */
  text?: boolean;
  /** The large gold figure. */
  strong?: boolean;
  /** CSS width; 5.5rem when absent. */
  width?: string;
}

export interface DisplaySide<R = unknown> {
  title: string;
  rows: PanelRow<R>[];
  columns: PanelColumn<R>[];
}

export interface DisplaySection<R = unknown> {
  /** The division key. */
  key: string;
  /** Shown after the row count; "คน" when absent. */
  unit?: string;
  sides: DisplaySide<R>[];
}

export const DEFAULT_COLUMN_WIDTH = "5.5rem";

/** The grid template shared by a panel's header and rows: badge, name, then each column. */
export function panelGridTemplate(columns: readonly Pick<PanelColumn, "width">[], compact: boolean): string {
  const widths = columns.map((column) => column.width ?? DEFAULT_COLUMN_WIDTH);
  return [compact ? "3.25rem" : "4.5rem", "minmax(0, 1fr)", ...widths].join(" ");
}

/** Colours of a display rank badge: gold, silver, bronze, then faint; dimmer still without a rank. */
export function displayBadgeClass(rank: number | null): string {
  if (rank === null) return "bg-white/5 text-white/50";
  switch (rank) {
    case 1:
      return "bg-yellow-400 text-yellow-950";
    case 2:
      return "bg-gray-300 text-gray-900";
    case 3:
      return "bg-amber-600 text-white";
    default:
      return "bg-white/10 text-white";
  }
}

/**
 * The next offset of an endless loop: it grows by `speed` pixels per second of the time that
 * passed, and wraps at the loop's length (when that is known), so the speed is the same at any
 * frame rate and the loop has no jump.
 */
export function advanceOffset(offset: number, elapsedSeconds: number, loopLength: number, speed: number): number {
  const next = offset + speed * Math.max(0, elapsedSeconds);
  return loopLength > 0 ? next % loopLength : next;
}

/** Rows move up this many pixels per second; the sponsor strip left this many. */
export const ROW_SCROLL_SPEED = 40;
export const TICKER_SPEED = 80;

export interface TickerItem {
  key: string;
  position: number;
  name: string;
  /** The amount with Thai digit grouping and " บาท"; null for no amount. */
  amount: string | null;
}

/** The ticker's items: the largest amount first, equal amounts in their stored order. */
export function tickerItems(sponsors: readonly Sponsor[]): TickerItem[] {
  return sponsors
    .map((sponsor, index) => ({ sponsor, index }))
    .sort((p, q) => q.sponsor.amount - p.sponsor.amount || p.index - q.index)
    .map(({ sponsor }, i) => ({
      key: sponsor.id,
      position: i + 1,
      name: sponsor.name,
      amount: sponsor.amount > 0 ? bahtText(sponsor.amount) : null,
    }));
}
