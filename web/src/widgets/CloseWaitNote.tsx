import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { PageWrites, type CloseWaitLine } from "./close-wait";
import { PageWritesContext, useCloseWaitOf, useUnshownCloseWaitLines } from "./useCloseWait";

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

/**
 * The page's writes of files the user chose (PageWrites), for every control inside: a close of
 * the window waits for each one under way, whether or not the control that started it is still on
 * screen. The main window's frame holds it for as long as the page lives.
 */
export function PageWritesProvider({ children }: { children: ReactNode }) {
  const [writes] = useState(() => new PageWrites());
  useCloseWaitOf(writes);
  return <PageWritesContext.Provider value={writes}>{children}</PageWritesContext.Provider>;
}

/** The close lines of the page's writes whose control is no longer on screen (its page was left). */
export function UnshownCloseWaitNotes({ className = "" }: { className?: string }) {
  const lines = useUnshownCloseWaitLines();
  return (
    <>
      {lines.map((line) => (
        <CloseWaitNote key={line?.text} line={line} className={className} />
      ))}
    </>
  );
}
