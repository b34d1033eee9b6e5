import { useEffect, useRef, useState } from "react";

/**
 * Focus for a form above a list whose rows load into it: the row's edit button hands the focus
 * to the form's first field (the page scrolls up to it on its own), and when the edit ends the
 * focus goes back to that button, far below, instead of staying at the top of the page.
 */
export function useEditFocus() {
  const formRef = useRef<HTMLFormElement>(null);
  const opener = useRef<HTMLElement | null>(null);
  // Raised by every edit start, also of the row already in the form: the form may only now
  // appear, so its field is focused after the drawing.
  const [starts, setStarts] = useState(0);

  useEffect(() => {
    if (starts === 0) return;
    formRef.current?.querySelector<HTMLElement>("input, select, textarea")?.focus({ preventScroll: true });
  }, [starts]);

  return {
    formRef,
    /** An edit began from `button`. */
    started(button: HTMLElement) {
      opener.current = button;
      setStarts((n) => n + 1);
    },
    /** The edit was saved or cancelled. */
    ended() {
      const button = opener.current;
      opener.current = null;
      if (button?.isConnected) button.focus();
    },
  };
}
