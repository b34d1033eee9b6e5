// The motion of a display window, written straight onto the elements, never through component
// state: the panels' rows (upwards), the sponsor strip (to the left) and the blinking
// Gate-in-One chips.
//
// Where the window is composited, each moving element has a layer of its own
// (will-change-transform) and moves in every animation frame by exactly the distance its speed
// gives; the compositor shifts the layer and nothing is painted again. The chips blink by their
// CSS animation alone.
//
// Without compositing (a display window on a machine without a GPU, which runs all day), every
// move repaints all the pixels a part shows. The parts then move in whole-pixel steps, each part
// along one axis as often as its area allows (motion-steps.ts): the rows of every panel together
// in one repaint, and the small sponsor strip far more often on its own. A transform is written
// only where it changed, and the chips' blink (the CSS animation gio-blink) is held to the rows'
// steps, so no frame between two steps repaints at all.
//
// Either way the offsets grow with the real time that passed, so the speeds hold whatever the
// frames or steps.

import { windowComposited } from "../platform/platform";
import { advanceOffset } from "./display-panels";
import { FRAME_MS, nextStepDue, stepInterval, takeDueSteps, type Band } from "./motion-steps";

type Axis = "x" | "y";

interface Mover {
  element: HTMLElement;
  axis: Axis;
  speed: number;
  loopLength: () => number;
  offset: number;
  /** When the offset last grew; null before the part's first frame, where it stands at 0. */
  moved: number | null;
  /** The whole pixels last written in steps. */
  shown: number | null;
}

const movers = new Set<Mover>();
let blinkers = 0;
// The parts along one axis step together; the chips blink with the rows.
const bands: Record<Axis, Band> = { x: { interval: 0, next: null }, y: { interval: 0, next: null } };
let composited: boolean | null = null;
let timer = 0;
let frame = 0;

function advance(mover: Mover, loopLength: number, now: number) {
  const seconds = mover.moved === null ? 0 : (now - mover.moved) / 1000;
  mover.offset = advanceOffset(mover.offset, seconds, loopLength, mover.speed);
  mover.moved = now;
}

function translate(mover: Mover, offset: number) {
  mover.element.style.transform = mover.axis === "x" ? `translate3d(${-offset}px, 0, 0)` : `translate3d(0, ${-offset}px, 0)`;
}

/** A frame of a composited window: every part moves. */
function glide(now: number) {
  const all = [...movers];
  // Every length is read before any transform is written, so no write forces a layout.
  const lengths = all.map((mover) => mover.loopLength());
  all.forEach((mover, i) => {
    advance(mover, lengths[i], now);
    // Hundredths of a pixel are as smooth as any screen shows.
    translate(mover, Math.round(mover.offset * 100) / 100);
  });
  frame = requestAnimationFrame(glide);
}

/** A frame of a window without compositing: the bands whose step is due move. */
function step(now: number) {
  const all = [...movers];
  const scale = (window.devicePixelRatio || 1) ** 2;
  const axes: Axis[] = ["y", "x"];
  const inUse = axes.filter((axis) => (axis === "y" && blinkers > 0) || all.some((mover) => mover.axis === axis));
  for (const axis of inUse) {
    const area = all.filter((mover) => mover.axis === axis).reduce((sum, mover) => sum + shownArea(mover.element), 0);
    bands[axis].interval = stepInterval(area * scale);
  }
  const due = takeDueSteps(
    inUse.map((axis) => bands[axis]),
    now,
  );
  const stepping = inUse.filter((_, i) => due[i]);
  const moving = all.filter((mover) => stepping.includes(mover.axis));
  // Every size is read before any transform is written, so no write forces a layout.
  const lengths = moving.map((mover) => mover.loopLength());
  moving.forEach((mover, i) => {
    advance(mover, lengths[i], now);
    const shown = Math.floor(mover.offset);
    if (shown === mover.shown) return;
    mover.shown = shown;
    translate(mover, shown);
  });
  if (blinkers > 0 && stepping.includes("y")) setBlinks(now);
  const wake = nextStepDue(inUse.map((axis) => bands[axis]));
  timer = window.setTimeout(
    () => {
      frame = requestAnimationFrame(step);
    },
    Math.max(0, wake - performance.now() - FRAME_MS / 2),
  );
}

/** The CSS pixels of a moving element in view: those of the box that clips it. */
function shownArea(element: HTMLElement): number {
  const clip = element.parentElement;
  return clip ? clip.clientWidth * clip.clientHeight : 0;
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

const running = () => movers.size + blinkers > 0;

/**
 * Answers the function that takes one part out of the motion, once however often it is called;
 * the last one out stops the frames.
 */
function join(leave: () => void): () => void {
  composited ??= windowComposited();
  // The next frame takes in the new part at once, also while the others wait for their step.
  stopFrames();
  frame = requestAnimationFrame(composited ? glide : step);
  let left = false;
  return () => {
    if (left) return;
    left = true;
    leave();
    if (running()) return;
    stopFrames();
    bands.x.next = null;
    bands.y.next = null;
  };
}

function stopFrames() {
  window.clearTimeout(timer);
  cancelAnimationFrame(frame);
}

/**
 * Starts moving `element` along the axis at `speed` pixels per second of real time from offset 0,
 * wrapping at `loopLength()` (read once per frame or step); answers the function that stops it.
 */
export function startEndlessMotion(element: HTMLElement, axis: Axis, speed: number, loopLength: () => number): () => void {
  const mover: Mover = { element, axis, speed, loopLength, offset: 0, moved: null, shown: null };
  movers.add(mover);
  return join(() => movers.delete(mover));
}

/**
 * Blinks the page's Gate-in-One chips in the rows' steps where the window is drawn without
 * compositing (a composited window blinks them by their CSS animation alone); answers the function
 * that stops it.
 */
export function startBlinking(): () => void {
  composited ??= windowComposited();
  if (composited) return () => {};
  blinkers++;
  return join(() => blinkers--);
}
