// Moving through a grid of inputs with the keyboard: the arrows and Enter find the next input;
// the page then focuses it and scrolls it well inside the grid's scrolling area.

export interface GridCell {
  row: string;
  column: string;
}

/** Where a key leads from the input at `index`: another input's index, "blur" (Enter at the end), or null. */
export function gridTarget(cells: readonly GridCell[], index: number, key: string): number | "blur" | null {
  switch (key) {
    case "ArrowRight":
      return index + 1 < cells.length ? index + 1 : null;
    case "ArrowLeft":
      return index > 0 ? index - 1 : null;
    case "Enter":
      return index + 1 < cells.length ? index + 1 : "blur";
    case "ArrowDown":
    case "ArrowUp": {
      const { row, column } = cells[index];
      const rows: string[] = [];
      for (const cell of cells) if (rows[rows.length - 1] !== cell.row && !rows.includes(cell.row)) rows.push(cell.row);
      const target = rows[rows.indexOf(row) + (key === "ArrowDown" ? 1 : -1)];
      if (target === undefined) return null;
      const found = cells.findIndex((cell) => cell.row === target && cell.column === column);
      return found === -1 ? null : found;
    }
    default:
      return null;
  }
}

/** Keys the grid takes over; any other key keeps its normal effect. */
export function isGridKey(key: string): boolean {
  return key === "ArrowRight" || key === "ArrowLeft" || key === "ArrowDown" || key === "ArrowUp" || key === "Enter";
}

/** How far a scrolling container must move so that a cell stands at least `margin` inside it (negative: left). */
export function scrollDeltaToShow(
  cell: { left: number; right: number },
  container: { left: number; right: number },
  margin = 8,
): number {
  if (cell.left < container.left + margin) return cell.left - (container.left + margin);
  if (cell.right > container.right - margin) return cell.right - (container.right - margin);
  return 0;
}
