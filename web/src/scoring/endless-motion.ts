// Moves elements endlessly by writing their transforms, never through component state: the
// panels' rows (upwards) and the sponsor strip (to the left).
//
// Every moving part of the page runs on one animation-frame loop and takes a step in the same
// frames, at most MOTION_STEPS_PER_SECOND times a second, by whole pixels; a transform is written
// only when it changed. Each step thus repaints the moving parts once, together, and the frames
// in between repaint nothing: a display window runs all day, on machines that paint without a
// GPU. The offsets grow with the real time that passed, so the speeds hold at any frame rate.

import { advanceOffset } from "./display-panels";

/** At most this many steps a second (the frames of a 60 Hz screen make it 30). */
export const MOTION_STEPS_PER_SECOND = 40;

interface Mover {
  element: HTMLElement;
  axis: "x" | "y";
  speed: number;
  loopLength: () => number;
  offset: number;
  shown: number | null;
}

const movers = new Set<Mover>();
let frame = 0;
let lastStep: number | null = null;

function step(now: number) {
  frame = requestAnimationFrame(step);
  // A frame may come a little early; one millisecond of slack keeps the steps regular.
  if (lastStep !== null && now - lastStep < 1000 / MOTION_STEPS_PER_SECOND - 1) return;
  const seconds = lastStep === null ? 0 : (now - lastStep) / 1000;
  lastStep = now;
  const all = [...movers];
  // Every length is read before any transform is written, so no write forces a layout.
  const lengths = all.map((mover) => mover.loopLength());
  all.forEach((mover, i) => {
    // A part that has just started stands at 0 for its first step.
    mover.offset = advanceOffset(mover.offset, mover.shown === null ? 0 : seconds, lengths[i], mover.speed);
    const shown = Math.floor(mover.offset);
    if (shown === mover.shown) return;
    mover.shown = shown;
    mover.element.style.transform = mover.axis === "x" ? `translate3d(${-shown}px, 0, 0)` : `translate3d(0, ${-shown}px, 0)`;
  });
}

/**
 * Starts moving `element` along the axis at `speed` pixels per second of real time from offset 0,
 * wrapping at `loopLength()` (read once per step); answers the function that stops it.
 */
export function startEndlessMotion(
  element: HTMLElement,
  axis: "x" | "y",
  speed: number,
  loopLength: () => number,
): () => void {
  const mover: Mover = { element, axis, speed, loopLength, offset: 0, shown: null };
  movers.add(mover);
  if (movers.size === 1) frame = requestAnimationFrame(step);
  return () => {
    movers.delete(mover);
    if (movers.size > 0) return;
    cancelAnimationFrame(frame);
    lastStep = null;
  };
}
