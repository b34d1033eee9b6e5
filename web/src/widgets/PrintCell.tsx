// Body cells of printed tables whose rows stay whole on paper.
//
// WebKitGTK does not keep a table row on one page, whatever `break-inside` says: it lays out
// each cell on its own and moves a line that meets the page break on to the next page, so a row
// at a page break can leave some cells at the foot of one page and the others at the top of the
// next. It does keep an unbreakable block whole. So on paper each cell of a row marked
// `print-row` holds its content in one such block as tall as the row: the blocks of all its
// cells meet the page break together and move on together. The rules are in index.css.
import type { ReactNode, TdHTMLAttributes } from "react";

/** The class of a table row whose cells are `PrintCell`s. */
export const PRINT_ROW = "print-row";

export interface PrintCellProps extends TdHTMLAttributes<HTMLTableCellElement> {
  /** Classes of the block inside the cell: its padding (the cell itself has none) and the like. */
  inner?: string;
  children?: ReactNode;
}

export function PrintCell({ inner = "", children, ...cell }: PrintCellProps) {
  return (
    <td {...cell}>
      <div className={`print-cell ${inner}`}>{children}</div>
    </td>
  );
}
