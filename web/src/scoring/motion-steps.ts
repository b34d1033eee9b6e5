// When the moving parts of a display window drawn without compositing take their steps
// (endless-motion.ts). There each step repaints every pixel a part shows, and costs about as much
// as those pixels: a part steps as often as STEPPED_PIXELS_PER_SECOND allow for its area, between
// FEWEST_STEPS_PER_SECOND and MOST_STEPS_PER_SECOND, so the small sponsor strip steps far more
// often than a screen of rows. Steps come after whole frames of a 60 Hz screen, so a part's steps
// keep an even rhythm, and parts whose intervals are multiples of each other step in the same
// frames and share their repaints.

export const FRAME_MS = 1000 / 60;
export const MOST_STEPS_PER_SECOND = 30;
export const FEWEST_STEPS_PER_SECOND = 5;
// Screen pixels that the steps of one part may repaint a second. Without a GPU, WebKit's cost of a
// step grows with the pixels it repaints (about ten times as much for a full-HD screen of rows as
// for the sponsor strip, with little of it fixed per step), and 10 million pixels a second cost
// about half a core. This gives a full-HD window's rows 12 steps a second and its strip 30, about
// 21 million pixels a second in all, which kept a display window of 1,000 athletes well under one
// core (bench/display-desktop.mjs).
export const STEPPED_PIXELS_PER_SECOND = 18_000_000;

/** Milliseconds between two steps of a part that shows `pixels` screen pixels: whole frames. */
export function stepInterval(pixels: number): number {
  const ms = Math.min(
    1000 / FEWEST_STEPS_PER_SECOND,
    Math.max(1000 / MOST_STEPS_PER_SECOND, (1000 * pixels) / STEPPED_PIXELS_PER_SECOND),
  );
  // The small allowance keeps an interval of exactly n frames at n.
  return Math.ceil(ms / FRAME_MS - 1e-6) * FRAME_MS;
}

/** Parts that step together, every `interval` ms; `next` is when the next step is due (null: at once). */
export interface Band {
  interval: number;
  next: number | null;
}

/**
 * Takes the steps due in the frame drawn at `now`: answers which bands step, and sets when each of
 * them steps next. A step due within half a frame is taken now, in the frame nearest to it. The next
 * step is due one interval after the one just taken, so late frames do not slow a band down; after
 * a pause of more than an interval a band starts its rhythm anew.
 */
export function takeDueSteps(bands: Band[], now: number): boolean[] {
  return bands.map((band) => {
    if (band.next !== null && band.next - now > FRAME_MS / 2) return false;
    band.next = band.next !== null && now - band.next < band.interval ? band.next + band.interval : now + band.interval;
    return true;
  });
}

/** When the earliest of the bands' next steps is due. */
export function nextStepDue(bands: Band[]): number {
  return Math.min(...bands.map((band) => band.next ?? -Infinity));
}
