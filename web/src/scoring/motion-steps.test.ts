import { describe, expect, it } from "vitest";
import { FRAME_MS, nextStepDue, stepInterval, takeDueSteps, type Band } from "./motion-steps";

describe("stepInterval", () => {
  it.each([
    ["the sponsor strip of a full-HD window", 2, 1675 * 64],
    ["the rows of two panels of a full-HD window", 5, 2 * 924 * 791],
    ["the rows of two panels of a 1280 x 800 window", 3, 2 * 604 * 511],
    ["rows filling a 4K screen", 12, 3840 * 1900],
    ["nothing in view", 2, 0],
  ])("%s: a step every %i frames", (_, frames, pixels) => {
    expect(stepInterval(pixels) / FRAME_MS).toBeCloseTo(frames, 9);
  });

  it("keeps an interval of exactly three frames at three", () => {
    // 900,000 px at 18 million a second: 50 ms.
    expect(stepInterval(900_000) / FRAME_MS).toBeCloseTo(3, 9);
  });
});

/** The steps each band takes over `ms` of frames drawn every frame with a little jitter. */
function run(bands: Band[], ms: number, start = 0, frameMs = FRAME_MS) {
  const steps: number[][] = bands.map(() => []);
  for (let k = 0; start + k * frameMs < start + ms; k++) {
    const now = start + k * frameMs + ((k * 7) % 5) - 2;
    // A frame comes only when a step can be due: the motion sleeps until half a frame before.
    if (now < nextStepDue(bands) - FRAME_MS / 2) continue;
    takeDueSteps(bands, now).forEach((due, i) => due && steps[i].push(now));
  }
  return steps;
}

describe("takeDueSteps", () => {
  it("steps each band at its own rate, the slower band in frames of the faster one", () => {
    const strip: Band = { interval: 2 * FRAME_MS, next: null };
    const rows: Band = { interval: 4 * FRAME_MS, next: null };
    const [stripSteps, rowSteps] = run([strip, rows], 2000);
    expect(stripSteps).toHaveLength(60);
    expect(rowSteps).toHaveLength(30);
    expect(rowSteps.every((at) => stripSteps.includes(at))).toBe(true);
    // An even rhythm: every gap within a frame of the interval.
    const gaps = rowSteps.slice(1).map((at, i) => at - rowSteps[i]);
    expect(Math.max(...gaps.map((gap) => Math.abs(gap - rows.interval)))).toBeLessThan(FRAME_MS / 2);
  });

  // Each step is due one interval after the one before it, wherever the late frame that took it
  // fell: a band that started each interval anew from that frame would step at a slower rate,
  // or, with steps taken half a frame early, at a faster one.
  it.each([
    [5, 30],
    [4, 50],
    [3, 40],
  ])("keeps the rate of a step every %i frames when frames come only every %i ms", (frames, frameMs) => {
    const band: Band = { interval: frames * FRAME_MS, next: null };
    expect(run([band], 1000, 0, frameMs)[0]).toHaveLength(60 / frames);
  });

  it("starts anew after a pause instead of catching up", () => {
    const band: Band = { interval: 5 * FRAME_MS, next: null };
    run([band], 1000);
    // Nothing drawn for half a second, then frames again: one step at once, then the rhythm.
    const [steps] = run([band], 200, 1500);
    expect(steps[0]).toBeLessThan(1500 + FRAME_MS);
    expect(steps[1] - steps[0]).toBeCloseTo(band.interval, -1);
  });
});
