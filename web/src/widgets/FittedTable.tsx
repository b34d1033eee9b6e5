// The long tables whose rows are one line each, so that only the rows near the screen are drawn
// (useDrawnRows). On screen their layout is fixed: each column as wide as worked out from the
// table's data (column-widths.ts), one free column taking the rest, the table at least as wide as
// all of them and scrolling sideways in a narrower box; each row's rule is its cells' own (the
// borders are separate, so that each row is exactly its height and rule). On paper the tables lay
// themselves out across the page, their rules the rows'.
import type { ReactNode, TableHTMLAttributes } from "react";

export interface FittedTableProps extends TableHTMLAttributes<HTMLTableElement> {
  /** The sum of the columns' widths in pixels, the free one's at its least; null before they are known. */
  least: number | null;
  /** The rows of the whole list (drawn or not): screen readers are told them, with the header row. */
  rowCount: number;
  children: ReactNode;
}

export function FittedTable({ least, rowCount, className = "", children, ...table }: FittedTableProps) {
  return (
    <div className="overflow-x-auto">
      <table
        {...table}
        aria-rowcount={rowCount > 0 ? rowCount + 1 : undefined}
        className={`table-fixed border-separate border-spacing-0 print:!w-full print:table-auto print:border-collapse ${className}`}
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

/** A row's worth of room for the rows not drawn (skipped by the export: one cell across the table). */
export function GapRow({ height, columns }: { height: number; columns: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true">
      <td colSpan={columns} style={{ height, padding: 0 }} />
    </tr>
  );
}
