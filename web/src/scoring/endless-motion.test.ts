// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Motion = typeof import("./endless-motion");

/** The module afresh, in a window drawn with compositing or without. */
async function load(composited: boolean): Promise<Motion> {
  vi.resetModules();
  vi.doMock("../platform/platform", () => ({ windowComposited: () => composited }));
  return import("./endless-motion");
}

/** A moving element in a clipping box of `width` x `height`: the transforms written to it, in order. */
function part(width: number, height: number) {
  const written: string[] = [];
  const element = {
    style: {
      set transform(value: string) {
        written.push(value);
      },
    },
    parentElement: { clientWidth: width, clientHeight: height },
  } as unknown as HTMLElement;
  return { element, written };
}

/** How far along its loop a transform puts a part: the one length it moves by. */
const offsetOf = (transform: string) => -Number(/(-?[\d.]+)px/.exec(transform)![1]);

// The chips' blink: every time their animations are set to a moment of their cycle.
let blinkTimes: number[] = [];
class FakeCssAnimation {
  animationName = "gio-blink";
  playState = "running";
  effect = { getComputedTiming: () => ({ duration: 1200 }) };
  pause() {
    this.playState = "paused";
  }
  set currentTime(ms: number) {
    blinkTimes.push(ms);
  }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"] });
  blinkTimes = [];
  vi.stubGlobal("CSSAnimation", FakeCssAnimation);
  document.getAnimations = () => [new FakeCssAnimation() as unknown as Animation];
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.doUnmock("../platform/platform");
});

describe("without compositing", () => {
  it("steps the strip often and the rows of both panels together, by whole pixels, the chips blinking with the rows", async () => {
    const { startEndlessMotion, startBlinking } = await load(false);
    // A full-HD display: two panels of rows and the sponsor strip.
    const men = part(924, 791);
    const women = part(924, 791);
    const strip = part(1675, 64);
    const stops = [
      startEndlessMotion(men.element, "y", 40, () => 40_000),
      startEndlessMotion(women.element, "y", 40, () => 40_000),
      startEndlessMotion(strip.element, "x", 80, () => 1675),
      startBlinking(),
    ];
    vi.advanceTimersByTime(100);
    const [menBefore, stripBefore, blinksBefore] = [men.written.length, strip.written.length, blinkTimes.length];
    vi.advanceTimersByTime(2000);
    const menSteps = men.written.slice(menBefore).map(offsetOf);
    const stripSteps = strip.written.slice(stripBefore).map(offsetOf);

    expect(menSteps.length).toBeGreaterThanOrEqual(2 * 10 - 1);
    expect(stripSteps.length).toBeGreaterThan(2 * menSteps.length);
    expect(women.written).toEqual(men.written);
    expect(blinkTimes.length - blinksBefore).toBe(menSteps.length);
    for (const steps of [menSteps, stripSteps]) expect(steps.every(Number.isInteger)).toBe(true);
    // The speeds hold whatever the steps: 40 and 80 px a second, within a step.
    expect(menSteps.at(-1)! - offsetOf(men.written[menBefore - 1])).toBeGreaterThan(80 - 5);
    expect(menSteps.at(-1)! - offsetOf(men.written[menBefore - 1])).toBeLessThanOrEqual(80);
    expect(stripSteps.at(-1)! - offsetOf(strip.written[stripBefore - 1])).toBeGreaterThan(160 - 4);
    stops.forEach((stop) => stop());
  });

  it("keeps the others going when one part is stopped twice, and stops the frames with the last", async () => {
    const { startEndlessMotion, startBlinking } = await load(false);
    const rows = part(600, 500);
    const strip = part(1000, 64);
    const stopRows = startEndlessMotion(rows.element, "y", 40, () => 10_000);
    const stopStrip = startEndlessMotion(strip.element, "x", 80, () => 1000);
    const stopBlinking = startBlinking();
    vi.advanceTimersByTime(500);
    stopBlinking();
    stopBlinking();
    stopRows();
    stopRows();
    const blinks = blinkTimes.length;
    const written = strip.written.length;
    vi.advanceTimersByTime(500);
    expect(strip.written.length).toBeGreaterThan(written);
    expect(blinkTimes).toHaveLength(blinks);
    stopStrip();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("starts again after every part stopped, a stop called twice included, from 0 and not counting the pause", async () => {
    const { startEndlessMotion, startBlinking } = await load(false);
    const stopBlinking = startBlinking();
    const first = part(600, 500);
    const stopFirst = startEndlessMotion(first.element, "y", 40, () => 10_000);
    vi.advanceTimersByTime(1000);
    stopBlinking();
    stopBlinking();
    stopFirst();
    stopFirst();
    vi.advanceTimersByTime(60_000);

    const again = part(600, 500);
    const stopAgain = startEndlessMotion(again.element, "y", 40, () => 10_000);
    const blinksBefore = blinkTimes.length;
    const stopBlinkingAgain = startBlinking();
    vi.advanceTimersByTime(1000);
    const offsets = again.written.map(offsetOf);
    expect(offsets[0]).toBeCloseTo(0);
    expect(offsets.at(-1)).toBeGreaterThan(30);
    expect(offsets.at(-1)).toBeLessThanOrEqual(40);
    expect(blinkTimes.length).toBeGreaterThan(blinksBefore);
    stopAgain();
    stopBlinkingAgain();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("composited", () => {
  it("moves every part in every frame by its exact distance, and leaves the chips to their CSS animation", async () => {
    const { startEndlessMotion, startBlinking } = await load(true);
    const rows = part(924, 791);
    const stopBlinking = startBlinking();
    const stop = startEndlessMotion(rows.element, "y", 40, () => 40_000);
    vi.advanceTimersByTime(1000);
    const offsets = rows.written.map(offsetOf);
    expect(offsets.length).toBeGreaterThanOrEqual(55);
    expect(offsets.some((offset) => !Number.isInteger(offset))).toBe(true);
    expect(offsets.at(-1)).toBeCloseTo(40, -1);
    expect(blinkTimes).toHaveLength(0);
    stop();
    stopBlinking();
    expect(vi.getTimerCount()).toBe(0);
  });
});
