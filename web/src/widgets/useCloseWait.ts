import { useCallback, useEffect, useState } from "react";
import { onCloseRequested } from "../platform/platform";
import { CloseWait, type CloseWaitLine, type CloseWaitTexts } from "./close-wait";

export interface CloseWaitControl {
  /** What the control shows about a close of its window: a wait, or why the window stayed. */
  line: CloseWaitLine;
  /** Marks a write of the control as under way (see CloseWait.track). */
  track<T>(write: Promise<T>): Promise<T>;
}

/**
 * A control that writes a file the user chose (a backup, an export): a close of its window
 * waits for the write under way, within a bound, and the control says so (CloseWait).
 */
export function useCloseWait(texts: CloseWaitTexts): CloseWaitControl {
  const [line, setLine] = useState<CloseWaitLine>(null);
  const [wait] = useState(() => new CloseWait(texts, setLine));
  useEffect(() => onCloseRequested(() => wait.beforeClose()), [wait]);
  const track = useCallback(<T,>(write: Promise<T>) => wait.track(write), [wait]);
  return { line, track };
}
