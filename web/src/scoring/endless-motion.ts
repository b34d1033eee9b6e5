// Moves an element endlessly by writing its transform in every animation frame, never through
// component state: the panels' rows (upwards) and the sponsor strip (to the left).

import { advanceOffset } from "./display-panels";

/**
 * Starts moving `element` along the axis at `speed` pixels per second of real time, wrapping
 * at `loopLength()` (read once per frame); answers the function that stops it.
 */
export function startEndlessMotion(
  element: HTMLElement,
  axis: "x" | "y",
  speed: number,
  loopLength: () => number,
): () => void {
  let offset = 0;
  let last: number | null = null;
  let frame = 0;
  const step = (now: number) => {
    offset = advanceOffset(offset, last === null ? 0 : (now - last) / 1000, loopLength(), speed);
    last = now;
    element.style.transform = axis === "x" ? `translate3d(${-offset}px, 0, 0)` : `translate3d(0, ${-offset}px, 0)`;
    frame = requestAnimationFrame(step);
  };
  frame = requestAnimationFrame(step);
  return () => cancelAnimationFrame(frame);
}
