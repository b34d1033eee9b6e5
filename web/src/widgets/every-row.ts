// Long lists draw only the rows near the screen. Paper and the export take every row: from the
// moment the page is about to print until it has printed, and while the export reads the page's
// tables, every list draws all its rows. The export reads pages without React: this module
// only tells the lists (useEveryRowDrawn listens).

/** The event that turns the drawing of every row on (detail true) and off (false). */
export const EVERY_ROW = "tallyrook:every-row";

/**
 * Runs `read` with every row of every long list on the page drawn (the lists draw them
 * before `read` starts), and lets the lists go back to the rows near the screen afterwards.
 */
export function withEveryRowDrawn<T>(read: () => T): T {
  window.dispatchEvent(new CustomEvent(EVERY_ROW, { detail: true }));
  try {
    return read();
  } finally {
    window.dispatchEvent(new CustomEvent(EVERY_ROW, { detail: false }));
  }
}
