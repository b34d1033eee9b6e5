// The hooks of long lists that draw only the rows near the screen: every row is drawn for
// paper and for the export (see every-row.ts).
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { EVERY_ROW, everyRowHeld } from "./every-row";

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

/**
 * True while the page prints or its tables are read for an export: every row is to be drawn. The
 * program's own prints hold every row from before the print until the page is put back
 * (print.ts); the engine's print events cover a print the page did not start.
 */
export function useEveryRowDrawn(): boolean {
  const printing = usePrinting();
  const [held, setHeld] = useState(everyRowHeld);
  useEffect(() => {
    const toggle = (event: Event) => {
      // Both ways at once: the rows are drawn before the print measures them, and taken away
      // before the page is laid out on screen again (every row across the window takes seconds).
      const on = (event as CustomEvent<boolean>).detail;
      flushSync(() => setHeld(on || everyRowHeld()));
    };
    window.addEventListener(EVERY_ROW, toggle);
    return () => window.removeEventListener(EVERY_ROW, toggle);
  }, []);
  return printing || held;
}
