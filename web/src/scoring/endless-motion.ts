// The motion of a display window, written straight onto the elements, never through component
// state: the panels' rows (upwards), the sponsor strip (to the left) and the blinking
// Gate-in-One chips.
//
// Everything that moves takes its steps together, each in an animation frame: the rows and the
// strip by whole pixels, and a transform only where it changed; the chips' blink (the CSS
// animation gio-blink) is set to the same moment. Each step thus repaints once, and no frame
// between two steps repaints at all. A display runs all day, on machines that paint every step
// without a GPU, where a step costs about as much as the pixels the moving parts show: the steps
// come as often as REPAINTED_PIXELS_PER_SECOND allows for the area in view, between
// FEWEST_STEPS_PER_SECOND (a full-HD screen of rows) and MOST_STEPS_PER_SECOND (a small window).
// The offsets grow with the real time that passed, so the speeds hold whatever the steps.

import { advanceOffset } from "./display-panels";

const MOST_STEPS_PER_SECOND = 20;
const FEWEST_STEPS_PER_SECOND = 5;
// Screen pixels the moving parts may repaint a second: about half a core of a machine that
// paints without a GPU.
const REPAINTED_PIXELS_PER_SECOND = 10_000_000;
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
  const stepMs = stepInterval(all.reduce((sum, mover) => sum + shownArea(mover.element), 0));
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
  }, Math.max(0, stepMs - (performance.now() - now) - FRAME_SLACK_MS));
}

/** The CSS pixels of a moving element in view: those of the box that clips it. */
function shownArea(element: HTMLElement): number {
  const clip = element.parentElement;
  return clip ? clip.clientWidth * clip.clientHeight : 0;
}

/** Milliseconds between two steps when the moving parts show `area` CSS pixels. */
export function stepInterval(area: number): number {
  const pixels = area * (window.devicePixelRatio || 1) ** 2;
  return Math.min(1000 / FEWEST_STEPS_PER_SECOND, Math.max(1000 / MOST_STEPS_PER_SECOND, (1000 * pixels) / REPAINTED_PIXELS_PER_SECOND));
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

/**
 * Answers the function that takes one part out of the steps; the last one out stops them. The
 * part goes out once, however often the function is called.
 */
function join(leave: () => void): () => void {
  if (movers.size + blinkers === 1) frame = requestAnimationFrame(step);
  let left = false;
  return () => {
    if (left) return;
    left = true;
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
