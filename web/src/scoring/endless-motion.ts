// The motion of a display window, written straight onto the elements, never through component
// state: the panels' rows (upwards), the sponsor strip (to the left) and the blinking
// Gate-in-One chips.
//
// Everything that moves takes its steps together, MOTION_STEPS_PER_SECOND times a second, each in
// an animation frame: the rows and the strip by whole pixels, and a transform only where it
// changed; the chips' blink (the CSS animation gio-blink) is set to the same moment. Each step
// thus repaints once, and no frame between two steps repaints at all. A display runs all day, on
// machines that paint every step without a GPU, where each repaint of the panels costs about as
// much as the pixels it covers. The offsets grow with the real time that passed, so the speeds
// hold whatever the steps.

import { advanceOffset } from "./display-panels";

export const MOTION_STEPS_PER_SECOND = 20;
const STEP_MS = 1000 / MOTION_STEPS_PER_SECOND;
// The timer of the next step wakes this much early, so that the frame after it keeps the rhythm.
const FRAME_SLACK_MS = 8;

interface Mover {
  element: HTMLElement;
  axis: "x" | "y";
  speed: number;
  loopLength: () => number;
  offset: number;
  shown: number | null;
}

const movers = new Set<Mover>();
let blinkers = 0;
let timer = 0;
let frame = 0;
let lastStep: number | null = null;

function step(now: number) {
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
  if (blinkers > 0) setBlinks(now);
  timer = window.setTimeout(() => {
    frame = requestAnimationFrame(step);
  }, Math.max(0, STEP_MS - (performance.now() - now) - FRAME_SLACK_MS));
}

/** Holds every running gio-blink animation of the page at the moment `now` of its cycle. */
function setBlinks(now: number) {
  for (const animation of document.getAnimations()) {
    if (!(animation instanceof CSSAnimation) || animation.animationName !== "gio-blink") continue;
    const duration = Number(animation.effect?.getComputedTiming().duration);
    if (!(duration > 0)) continue;
    if (animation.playState !== "paused") animation.pause();
    animation.currentTime = now % duration;
  }
}

/** Answers the function that takes one part out of the steps; the last one out stops them. */
function join(leave: () => void): () => void {
  if (movers.size + blinkers === 1) frame = requestAnimationFrame(step);
  return () => {
    leave();
    if (movers.size + blinkers > 0) return;
    window.clearTimeout(timer);
    cancelAnimationFrame(frame);
    lastStep = null;
  };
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
  return join(() => movers.delete(mover));
}

/** Blinks the page's Gate-in-One chips in the steps; answers the function that stops it. */
export function startBlinking(): () => void {
  blinkers++;
  return join(() => blinkers--);
}
