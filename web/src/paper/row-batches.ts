// Every row of a long list drawn and laid out for paper at once is one task of seconds at
// thousands of rows, during which the page takes no input and draws nothing. The long lists draw
// their rows for paper a batch at a time (every-row.ts), and the table rows drawn at once (a
// printed sheet drawn before the print) are hidden before anything lays them out and shown again
// a batch at a time: each batch drawn and laid out in a task of its own. A table laid out again
// lays out only its new rows, as long as the blocks of the rows kept whole do not stretch to their
// rows (PAPER_MEASURING_ATTRIBUTE), so the batches cost about what one layout of every row does.
import { PAPER_LATER_ATTRIBUTE } from "./page-layout";

/** How long the layout of one batch is meant to take: well within a task the page may run. */
const BATCH_MS = 400;
/** The rows of the first batch, before the time a row takes is known, and of every batch at least. */
export const FIRST_BATCH = 100;
/** How much larger than the one before a batch may be. */
const MOST_GROWTH = 4;

/**
 * Hides every table row of the page until it is shown again (layOutInBatches), and answers the
 * rows in the page's order. Called in the task that drew them, before anything lays them out.
 */
export function hideRows(): HTMLTableRowElement[] {
  const rows = [...document.querySelectorAll<HTMLTableRowElement>("tbody > tr")];
  for (const row of rows) row.setAttribute(PAPER_LATER_ATTRIBUTE, "");
  return rows;
}

/** Shows `rows` again, without laying them out. */
export function showRows(rows: readonly HTMLTableRowElement[]): void {
  for (const row of rows) row.removeAttribute(PAPER_LATER_ATTRIBUTE);
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Lays out a batch at a time, each in a task of its own, `rows` (in the page's order), shown
 * again, and then the rows that `more` has the lists draw (see drawEveryRowInBatches), until it
 * says they are all drawn: as many rows to a batch as take about BATCH_MS to draw and lay out, by
 * the time the batch before took.
 */
export async function layOutInBatches(rows: readonly HTMLTableRowElement[], more: (count: number) => boolean): Promise<void> {
  let size = FIRST_BATCH;
  let next = 0;
  for (let drawing = true; next < rows.length || drawing; ) {
    const started = performance.now();
    let count = size;
    if (next < rows.length) {
      const batch = rows.slice(next, next + size);
      showRows(batch);
      next += batch.length;
      count = batch.length;
    } else {
      drawing = more(size);
    }
    // The batch laid out now, in this task.
    document.documentElement.getBoundingClientRect();
    const took = Math.max(performance.now() - started, 1);
    size = Math.max(FIRST_BATCH, Math.min(size * MOST_GROWTH, Math.round((count * BATCH_MS) / took)));
    if (next < rows.length || drawing) await nextTask();
  }
}
