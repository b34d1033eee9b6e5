import { createContext, useCallback, useContext, useEffect, useSyncExternalStore } from "react";
import { onCloseRequested } from "../platform/platform";
import { PageWrites, type CloseWaitLine, type CloseWaitTexts } from "./close-wait";

/**
 * The page's writes of files the user chose (PageWrites), which its frame provides with
 * PageWritesProvider. Without one (a control shown on its own), no close of a window waits for
 * them.
 */
export const PageWritesContext = createContext<PageWrites>(new PageWrites());

/** Re-renders the caller whenever the page's close lines change. */
function usePageWrites(): PageWrites {
  const writes = useContext(PageWritesContext);
  useSyncExternalStore(
    useCallback((listener: () => void) => writes.subscribe(listener), [writes]),
    () => writes.snapshot(),
  );
  return writes;
}

/** Makes a close of the window wait for `writes` (PageWrites.beforeClose), for as long as the caller is on screen. */
export function useCloseWaitOf(writes: PageWrites): void {
  useEffect(() => onCloseRequested(({ ending }) => writes.beforeClose(ending)), [writes]);
}

export interface CloseWaitControl {
  /** What the control shows about a close of its window: a wait, or why the window stayed. */
  line: CloseWaitLine;
  /** Marks a write of the control as under way (see CloseWait.track). */
  track<T>(write: Promise<T>): Promise<T>;
}

/**
 * A control that writes a file the user chose (a backup, an export): a close of its window waits
 * for the write under way, within a bound, also once the control is gone, and the control says
 * so while it is on screen (PageWrites).
 */
export function useCloseWait(texts: CloseWaitTexts): CloseWaitControl {
  const writes = usePageWrites();
  useEffect(() => writes.shownBy(texts), [writes, texts]);
  const track = useCallback(<T,>(write: Promise<T>) => writes.track(texts, write), [writes, texts]);
  return { line: writes.line(texts), track };
}

/**
 * Marks writes of the kind `texts` as under way (PageWrites.track), for a control that shows no
 * line of its own (a page's print button): a close of the window waits for them, and the line
 * stands where a control of that kind is on screen, else above the page.
 */
export function useWriteTracking(texts: CloseWaitTexts): <T>(write: Promise<T>) => Promise<T> {
  const writes = useContext(PageWritesContext);
  return useCallback(<T,>(write: Promise<T>) => writes.track(texts, write), [writes, texts]);
}

/** The close lines of the page's writes whose control is not on screen (its page was left). */
export function useUnshownCloseWaitLines(): CloseWaitLine[] {
  return usePageWrites().unshownLines();
}

/** Every close line of the page's writes, wherever it is shown. */
export function useCloseWaitLines(): CloseWaitLine[] {
  return usePageWrites().lines();
}

/** Whether a line about a close of the window is up anywhere in the page. */
export function useCloseWaitLineShown(): boolean {
  return usePageWrites().anyLine();
}
