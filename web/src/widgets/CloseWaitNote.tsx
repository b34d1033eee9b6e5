import { useLayoutEffect, useRef } from "react";
import type { CloseWaitLine } from "./close-wait";

/**
 * A control's line about a close of its window: the wait in amber, or why the window stayed in
 * bold red, as the score board says why its window stayed. A new line is brought into view, as
 * the official who closed the window may have scrolled the control away.
 */
export function CloseWaitNote({ line, className = "" }: { line: CloseWaitLine; className?: string }) {
  const note = useRef<HTMLParagraphElement>(null);
  const text = line?.text ?? null;
  useLayoutEffect(() => {
    if (text !== null) note.current?.scrollIntoView?.({ block: "center" });
  }, [text]);
  if (line === null) return null;
  return line.stayed ? (
    <p ref={note} role="alert" className={`${className} font-semibold text-red-600`}>
      {line.text}
    </p>
  ) : (
    <p ref={note} role="status" className={`${className} text-amber-700`}>
      {line.text}
    </p>
  );
}
