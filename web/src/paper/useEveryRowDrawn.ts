// The hooks of long lists that draw only the rows near the screen: every row is drawn for
// paper and for the export (see every-row.ts); and whether the page is printing.
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { EVERY_ROW, everyRowHeld } from "./every-row";

/** True from the moment the page is about to print until it has printed. */
export function usePrinting(): boolean {
  const [printing, setPrinting] = useState(false);
  useEffect(() => {
    const before = () => flushSync(() => setPrinting(true));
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
 * True while the page is laid out for paper or its tables are read for an export: every row is
 * to be drawn. Every print of the program lays its page out for paper first (print.ts), which
 * holds every row from before the print until the page is put back; the engine's own print
 * events play no part, as the engine's answer may come before its afterprint event.
 */
export function useEveryRowDrawn(): boolean {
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
  return held;
}
