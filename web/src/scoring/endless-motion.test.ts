// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The module keeps its moving parts in module state: each test gets a fresh copy.
let motion: typeof import("./endless-motion");
let blinkSteps: ReturnType<typeof vi.fn>;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"] });
  vi.resetModules();
  motion = await import("./endless-motion");
  // Each step that blinks holds the page's animations; jsdom has none.
  blinkSteps = vi.fn(() => []);
  document.getAnimations = blinkSteps;
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

/** A row strip inside the box that clips it. */
function strip(): HTMLElement {
  const clip = document.createElement("div");
  const element = document.createElement("div");
  clip.append(element);
  document.body.append(clip);
  return element;
}

/** How far the strip has moved up, in pixels. */
const movedUp = (element: HTMLElement) => 0 - Number(/translate3d\(0, (-?\d+)px, 0\)/.exec(element.style.transform)?.[1]);

describe("endless motion", () => {
  it("moves a part with the real time that passed, wraps it at its loop length, and stops it", () => {
    const rows = strip();
    const ticker = strip();
    const stopRows = motion.startEndlessMotion(rows, "y", 100, () => 1000);
    const stopTicker = motion.startEndlessMotion(ticker, "x", 100, () => 30);

    vi.advanceTimersByTime(20);
    // A part that has just started stands at 0 for its first step.
    expect(movedUp(rows)).toBe(0);
    vi.advanceTimersByTime(1000);
    // 100 px a second, less what the last step before now has not taken yet.
    expect(movedUp(rows)).toBeGreaterThan(90);
    expect(movedUp(rows)).toBeLessThanOrEqual(100);
    const left = Number(/translate3d\((-?\d+)px/.exec(ticker.style.transform)?.[1]);
    expect(-left).toBeGreaterThanOrEqual(0);
    expect(-left).toBeLessThan(30);

    // The other part keeps moving while one stops; the last one out ends the steps.
    stopTicker();
    const before = movedUp(rows);
    vi.advanceTimersByTime(500);
    expect(movedUp(rows)).toBeGreaterThan(before);
    stopRows();
    expect(vi.getTimerCount()).toBe(0);
    const stopped = rows.style.transform;
    vi.advanceTimersByTime(1000);
    expect(rows.style.transform).toBe(stopped);
  });

  it("starts again from 0 after every part stopped, not counting the pause", () => {
    const rows = strip();
    const stop = motion.startEndlessMotion(rows, "y", 100, () => 1000);
    vi.advanceTimersByTime(1000);
    stop();
    vi.advanceTimersByTime(60_000);

    const again = strip();
    const stopAgain = motion.startEndlessMotion(again, "y", 100, () => 1000);
    vi.advanceTimersByTime(20);
    expect(movedUp(again)).toBe(0);
    vi.advanceTimersByTime(500);
    expect(movedUp(again)).toBeGreaterThan(40);
    expect(movedUp(again)).toBeLessThanOrEqual(50);
    stopAgain();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("takes a part out once however often its stop is called, so the others and the next start still run", () => {
    const stopFirst = motion.startBlinking();
    const stopSecond = motion.startBlinking();
    vi.advanceTimersByTime(100);
    expect(blinkSteps).toHaveBeenCalled();

    stopFirst();
    stopFirst();
    blinkSteps.mockClear();
    vi.advanceTimersByTime(500);
    expect(blinkSteps).toHaveBeenCalled();

    stopSecond();
    expect(vi.getTimerCount()).toBe(0);
    stopSecond();

    const rows = strip();
    const stopRows = motion.startEndlessMotion(rows, "y", 100, () => 1000);
    const stopThird = motion.startBlinking();
    blinkSteps.mockClear();
    vi.advanceTimersByTime(500);
    expect(blinkSteps).toHaveBeenCalled();
    expect(movedUp(rows)).toBeGreaterThan(0);
    stopThird();
    stopRows();
    stopRows();
    expect(vi.getTimerCount()).toBe(0);
  });
});
