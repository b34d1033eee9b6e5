// The hooks of long lists that draw only the rows near the screen: every row is drawn for
// paper (a batch at a time) and for the export (at once; see every-row.ts).
import { useEffect, useLayoutEffect, useState } from "react";
import { flushSync } from "react-dom";
import { EVERY_ROW, MORE_ROWS, everyRowHeld, everyRowLimit, noteListRows } from "./every-row";

/**
 * True from the moment the engine is about to print the page until it has printed, for a print
 * that the page did not start itself: one that it did holds every row already (see below), and
 * may put the page back before the engine says it has printed.
 */
export function usePrinting(): boolean {
  const [printing, setPrinting] = useState(false);
  useEffect(() => {
    // Both at once, as the holds (see below).
    const before = () => {
      if (!everyRowHeld()) flushSync(() => setPrinting(true));
    };
    const after = () => flushSync(() => setPrinting(false));
    window.addEventListener("beforeprint", before);
    window.addEventListener("afterprint", after);
    return () => {
      window.removeEventListener("beforeprint", before);
      window.removeEventListener("afterprint", after);
    };
  }, []);
  return printing;
}

/** Whether every row is to be drawn now, and how many rows of each list (see every-row.ts). */
export interface EveryRow {
  everyRow: boolean;
  limit: number;
}

/**
 * Whether every row is to be drawn: while the page prints or its tables are read for an export.
 * The program's own prints hold every row from before the print until the page is put back
 * (print.ts), and have the lists draw them a batch at a time; the engine's print events cover a
 * print the page did not start.
 */
export function useEveryRow(): EveryRow {
  const printing = usePrinting();
  const [held, setHeld] = useState(() => ({ on: everyRowHeld(), limit: everyRowLimit() }));
  useEffect(() => {
    // At once: the rows are drawn before the print measures them, and taken away before the page
    // is laid out on screen again (every row across the window takes seconds).
    const toggle = (event: Event) => {
      const on = (event as CustomEvent<boolean>).detail;
      flushSync(() => setHeld({ on: on || everyRowHeld(), limit: everyRowLimit() }));
    };
    const more = () => flushSync(() => setHeld({ on: everyRowHeld(), limit: everyRowLimit() }));
    window.addEventListener(EVERY_ROW, toggle);
    window.addEventListener(MORE_ROWS, more);
    return () => {
      window.removeEventListener(EVERY_ROW, toggle);
      window.removeEventListener(MORE_ROWS, more);
    };
  }, []);
  // A print the page did not start draws every row at once.
  return held.on ? { everyRow: true, limit: held.limit } : { everyRow: printing, limit: Infinity };
}

/** True while the page prints or its tables are read for an export: every row is to be drawn. */
export const useEveryRowDrawn = (): boolean => useEveryRow().everyRow;

/**
 * Whether every row of a list of `count` rows is to be drawn, and how many of them now: a print
 * has them drawn a batch at a time, and is told how many the list has.
 */
export function useEveryRowOf(count: number): EveryRow {
  const drawing = useEveryRow();
  useLayoutEffect(() => {
    if (drawing.everyRow) noteListRows(count);
  });
  return drawing;
}
