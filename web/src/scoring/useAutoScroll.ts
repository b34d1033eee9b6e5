import { useEffect, useLayoutEffect, useState, type RefObject } from "react";
import { ROW_SCROLL_SPEED } from "./display-panels";
import { startEndlessMotion } from "./endless-motion";

/** Calls `measure` now and whenever one of the elements changes size; answers the function that stops. */
export function measureOnResize(measure: () => void, ...elements: Element[]): (() => void) | undefined {
  measure();
  if (typeof ResizeObserver === "undefined") return;
  const observer = new ResizeObserver(measure);
  for (const element of elements) observer.observe(element);
  return () => observer.disconnect();
}

/**
 * Keeps a panel's rows moving upwards while they do not fit, and answers whether they overflow.
 *
 * `content` holds one copy of the rows (and the separator while overflowing); `moving` holds the
 * content and, while overflowing, a second copy of the rows. Overflow is tested again whenever
 * the viewport or the content changes size. While overflowing, the display's motion
 * (endless-motion.ts: every frame where the window is composited, else in steps) writes the moving
 * element's transform directly (no component state), 40 px per second, wrapping at the content's
 * height so the second copy takes the first one's place without a jump. The offset restarts only when the overflow state changes, not when a reload
 * changes the rows.
 */
export function useAutoScroll(
  viewport: RefObject<HTMLElement>,
  content: RefObject<HTMLElement>,
  moving: RefObject<HTMLElement>,
  enabled: boolean,
): boolean {
  const [overflowing, setOverflowing] = useState(false);

  useLayoutEffect(() => {
    const viewportElement = viewport.current;
    const contentElement = content.current;
    if (!enabled || !viewportElement || !contentElement) {
      setOverflowing(false);
      return;
    }
    const check = () => {
      const { paddingTop, paddingBottom } = getComputedStyle(viewportElement);
      const inner = viewportElement.clientHeight - parseFloat(paddingTop) - parseFloat(paddingBottom);
      setOverflowing(contentElement.offsetHeight > inner);
    };
    return measureOnResize(check, viewportElement, contentElement);
  }, [viewport, content, enabled]);

  useEffect(() => {
    const movingElement = moving.current;
    if (!movingElement) return;
    movingElement.style.transform = "";
    if (!overflowing) return;
    return startEndlessMotion(movingElement, "y", ROW_SCROLL_SPEED, () => content.current?.offsetHeight ?? 0);
  }, [overflowing, moving, content]);

  return overflowing;
}
