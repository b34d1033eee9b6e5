// Long lists draw only the rows near the screen. Paper and the export take every row: from the
// moment the page is about to print until it has printed, and while the export reads the page's
// tables, every list draws all its rows. The export and the print flow read pages without
// React: this module only tells the lists (useEveryRowDrawn listens). The export's read takes
// every row at once; the print's has the lists draw theirs a batch at a time (row-batches.ts),
// each batch drawn and laid out in a task of its own, not every row of a long list in one.
import { countedHold } from "./counted-hold";

/** The event that turns the drawing of every row on (detail true) and off (false). */
export const EVERY_ROW = "tallyrook:every-row";
/** The event that has the lists drawing every row a batch at a time draw their next batch. */
export const MORE_ROWS = "tallyrook:more-rows";

// Held by a print and by an export's read at once: an export may read the page while a print
// holds it. A list drawn while the hold is on starts with every row (the rows the print has
// reached so far, while it draws them a batch at a time).
const rows = countedHold((on) => window.dispatchEvent(new CustomEvent(EVERY_ROW, { detail: on })));

// How many rows of each list are drawn while the hold is on: all, but while a print alone draws
// them a batch at a time.
let limit = Infinity;
// The most rows of a list drawn under the hold, as the lists said at their last drawing.
let longest = 0;

/** Whether every row is to be drawn now (a list drawn while a hold is on starts so). */
export const everyRowHeld = (): boolean => rows.held();

/** How many rows of each long list are drawn while every row is to be drawn. */
export const everyRowLimit = (): number => limit;

/** Said by each list drawn while every row is to be drawn, at every drawing: how many rows it has. */
export const noteListRows = (count: number): void => {
  longest = Math.max(longest, count);
};

/**
 * Has every row of every long list on the page drawn (the lists draw them before this returns)
 * until the function it answers is called, which lets the lists go back to the rows near the
 * screen once no other hold is on.
 */
export function drawEveryRow(): () => void {
  limit = Infinity;
  return rows.take();
}

/** The drawing of every row a batch at a time (see drawEveryRowInBatches). */
export interface RowsInBatches {
  /**
   * Has each list draw up to `count` more rows (before this returns); false once they have all,
   * after which every row is drawn at once.
   */
  more: (count: number) => boolean;
  release: () => void;
}

/**
 * Has every long list on the page draw its first `first` rows (before this returns), and more at
 * each call of `more`, until every row is drawn, as drawEveryRow does at once; a hold already on
 * draws every row at once.
 */
export function drawEveryRowInBatches(first: number): RowsInBatches {
  if (!rows.held()) limit = first;
  longest = 0;
  const release = rows.take();
  return {
    more(count) {
      const draw = (next: number) => {
        limit = next;
        longest = 0;
        window.dispatchEvent(new CustomEvent(MORE_ROWS));
      };
      if (limit < longest) draw(limit + count);
      if (limit < longest) return true;
      // Every row is drawn: a list that gets more rows later (its data read only now) draws them
      // all at once.
      if (limit !== Infinity) draw(Infinity);
      return false;
    },
    release() {
      release();
      if (!rows.held()) limit = Infinity;
    },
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
