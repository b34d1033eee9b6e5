// The long tables that draw only the rows near the screen (useDrawnRows, useMeasuredRows). On
// screen their layout is fixed: each column as wide as worked out from the table's data
// (column-widths.ts), one free column taking the rest, the table at least as wide as all of them
// and scrolling sideways in a narrower box. Rows of one height have their cells' own rules (the
// borders are separate, so that each row is exactly its height and rule); measured rows keep the
// rows' own rules (the borders collapse). On paper the tables lay themselves out across the page,
// their rules the rows'.
import { Fragment, type Key, type ReactNode, type TableHTMLAttributes } from "react";
import type { DrawnRow } from "./drawn-rows";

export interface FittedTableProps extends TableHTMLAttributes<HTMLTableElement> {
  /** The sum of the columns' widths in pixels, the free one's at its least; null before they are known. */
  least: number | null;
  /** The rows of the whole list (drawn or not): screen readers are told them, with the header row. */
  rowCount: number;
  /** The borders collapse on screen too (rows that are measured, with the rules of the rows). */
  collapse?: boolean;
  children: ReactNode;
}

export function FittedTable({ least, rowCount, collapse = false, className = "", children, ...table }: FittedTableProps) {
  const borders = collapse ? "border-collapse" : "border-separate border-spacing-0 print:border-collapse";
  return (
    <div className="overflow-x-auto">
      <table
        {...table}
        aria-rowcount={rowCount > 0 ? rowCount + 1 : undefined}
        className={`table-fixed ${borders} print:!w-full print:table-auto ${className}`}
        // A table takes no minimum width: at least as wide as its columns, wider than its box in
        // a narrow window, which then scrolls sideways.
        style={{ width: `max(100%, ${least ?? 0}px)` }}
      >
        {children}
      </table>
    </div>
  );
}

/** A column `width` pixels wide on screen (the free one without), `print` its width class on paper. */
export function FittedCol({ width, print = "print:!w-auto" }: { width?: number; print?: string }) {
  return <col className={print} style={width === undefined ? undefined : { width }} />;
}

/**
 * A column for each of `columns`, in order, as wide as `widths` gives it on screen (once known),
 * but `free` (if any), which takes the rest of the table's width.
 */
export function FittedCols<K extends string>({
  columns,
  widths,
  free,
}: {
  columns: readonly K[];
  widths: Readonly<Record<K, number>> | undefined;
  free?: K;
}) {
  return (
    <>
      {columns.map((column) => (
        <FittedCol key={column} width={column === free ? undefined : widths?.[column]} />
      ))}
    </>
  );
}

/** A row's worth of room for the rows not drawn (skipped by the export: one cell across the table). */
export function GapRow({ height, columns }: { height: number; columns: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true">
      <td colSpan={columns} style={{ height, padding: 0 }} />
    </tr>
  );
}

export interface GappedRowsProps {
  /** The rows to draw, each with the room of the rows left out before it, and the room after the last. */
  rows: readonly DrawnRow[];
  gapAfter: number;
  /** The table's columns on screen, which the room spans. */
  columns: number;
  /** The key of the row at an index of the list, and the row itself. */
  keyOf: (index: number) => Key;
  children: (index: number) => ReactNode;
}

/** The drawn rows of a table body, each after the room of the rows left out before it. */
export function GappedRows({ rows, gapAfter, columns, keyOf, children }: GappedRowsProps) {
  return (
    <>
      {rows.map(({ index, gapBefore }) => (
        <Fragment key={keyOf(index)}>
          <GapRow height={gapBefore} columns={columns} />
          {children(index)}
        </Fragment>
      ))}
      <GapRow height={gapAfter} columns={columns} />
    </>
  );
}
