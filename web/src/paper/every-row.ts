// Long lists draw only the rows near the screen. Paper and the export take every row: from the
// moment the page is about to print until it has printed, and while the export reads the page's
// tables, every list draws all its rows. The export and the print flow read pages without
// React: this module only tells the lists (useEveryRowDrawn listens).

/** The event that turns the drawing of every row on (detail true) and off (false). */
export const EVERY_ROW = "tallyrook:every-row";

// The holds on now: an export may read the page while a print holds it.
let holds = 0;

/** Whether every row is to be drawn now (a list drawn while a hold is on starts so). */
export function everyRowHeld(): boolean {
  return holds > 0;
}

/**
 * Has every row of every long list on the page drawn (the lists draw them before this returns)
 * until the function it answers is called, which lets the lists go back to the rows near the
 * screen once no other hold is on.
 */
export function drawEveryRow(): () => void {
  holds++;
  window.dispatchEvent(new CustomEvent(EVERY_ROW, { detail: true }));
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holds--;
    window.dispatchEvent(new CustomEvent(EVERY_ROW, { detail: false }));
  };
}

/** Runs `read` with every row of every long list on the page drawn (see drawEveryRow). */
export function withEveryRowDrawn<T>(read: () => T): T {
  const release = drawEveryRow();
  try {
    return read();
  } finally {
    release();
  }
}
