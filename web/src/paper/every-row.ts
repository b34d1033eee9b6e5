// Long lists draw only the rows near the screen. Paper and the export take every row: from the
// moment the page is about to print until it has printed, and while the export reads the page's
// tables, every list draws all its rows. The export and the print flow read pages without
// React: this module only tells the lists (useEveryRowDrawn listens).
import { countedHold } from "./counted-hold";

/** The event that turns the drawing of every row on (detail true) and off (false). */
export const EVERY_ROW = "tallyrook:every-row";

// Held by a print and by an export's read at once: an export may read the page while a print
// holds it. A list drawn while the hold is on starts with every row.
const rows = countedHold((on) => window.dispatchEvent(new CustomEvent(EVERY_ROW, { detail: on })));

/** Whether every row is to be drawn now (a list drawn while a hold is on starts so). */
export const everyRowHeld = (): boolean => rows.held();

/**
 * Has every row of every long list on the page drawn (the lists draw them before this returns)
 * until the function it answers is called, which lets the lists go back to the rows near the
 * screen once no other hold is on.
 */
export const drawEveryRow = (): (() => void) => rows.take();

/** Runs `read` with every row of every long list on the page drawn (see drawEveryRow). */
export function withEveryRowDrawn<T>(read: () => T): T {
  const release = drawEveryRow();
  try {
    return read();
  } finally {
    release();
  }
}
