// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pageSettled } from "./settle";

let reads = 0;
vi.mock("../platform/platform", () => ({ dataReadsUnderWay: () => reads }));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "performance"] });
  reads = 0;
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

/** Whether the wait has ended, and how, after `ms` more of the clock. */
async function after(wait: { settled: boolean | null }, ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
  return wait.settled;
}

const words = new Text();

function watch(boundMs: number) {
  const wait = { settled: null as boolean | null };
  void pageSettled(boundMs).then((settled) => (wait.settled = settled));
  return wait;
}

describe("a page settling before it prints", () => {
  it("settles once nothing has changed for a moment", async () => {
    const wait = watch(60_000);
    expect(await after(wait, 100)).toBeNull();
    expect(await after(wait, 200)).toBe(true);
  });

  it("waits while a read of its data is under way, however quiet the page", async () => {
    reads = 1;
    const wait = watch(60_000);
    expect(await after(wait, 10_000)).toBeNull();
    reads = 0;
    expect(await after(wait, 300)).toBe(true);
  });

  it.each([
    { change: "elements added", make: () => document.body.append(document.createElement("tr")) },
    { change: "a style changed alone", make: (i: number) => document.body.style.setProperty("--width", `${i}px`) },
    {
      change: "a text changed alone",
      make: (i: number) => {
        if (!words.parentNode) document.body.append(words);
        words.data = String(i);
      },
    },
  ])("waits while the page keeps changing: $change", async ({ make }) => {
    const wait = watch(60_000);
    for (let i = 0; i < 20; i++) {
      make(i);
      expect(await after(wait, 100)).toBeNull();
    }
    expect(await after(wait, 300)).toBe(true);
  });

  it("is not settled by a look that comes late, while the page's own work waits for its turn", async () => {
    // The web process gets no processor for 300 ms as a read ends: the first look after that
    // finds the time gone by, and only later does the list draw what the read brought.
    let stalled = 0;
    const now = performance.now.bind(performance);
    vi.spyOn(performance, "now").mockImplementation(() => now() + stalled);
    reads = 1;
    const wait = watch(60_000);
    expect(await after(wait, 1_000)).toBeNull();
    reads = 0;
    stalled += 300;
    expect(await after(wait, 25)).toBeNull();
    document.body.append(document.createElement("tr"));
    expect(await after(wait, 25)).toBeNull();
    expect(await after(wait, 300)).toBe(true);
  });

  it("does not count a long task of the page's own towards its bound, and settles after it", async () => {
    // Sheets laid out in one task that runs past the bound: the page changed, and then is still.
    let stalled = 0;
    const now = performance.now.bind(performance);
    vi.spyOn(performance, "now").mockImplementation(() => now() + stalled);
    const wait = watch(60_000);
    expect(await after(wait, 25)).toBeNull();
    document.body.append(document.createElement("tr"));
    stalled += 96_000;
    expect(await after(wait, 25)).toBeNull();
    expect(await after(wait, 300)).toBe(true);
  });

  it("gives up at its bound, saying it did not settle", async () => {
    reads = 1;
    const wait = watch(5_000);
    expect(await after(wait, 4_900)).toBeNull();
    expect(await after(wait, 200)).toBe(false);
  });
});
