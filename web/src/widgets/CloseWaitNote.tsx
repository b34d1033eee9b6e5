import type { CloseWaitLine } from "./close-wait";

/**
 * A control's line about a close of its window: the wait in amber, or why the window stayed in
 * bold red, as the score board says why its window stayed.
 */
export function CloseWaitNote({ line, className = "" }: { line: CloseWaitLine; className?: string }) {
  if (line === null) return null;
  return line.stayed ? (
    <p role="alert" className={`${className} font-semibold text-red-600`}>
      {line.text}
    </p>
  ) : (
    <p role="status" className={`${className} text-amber-700`}>
      {line.text}
    </p>
  );
}
