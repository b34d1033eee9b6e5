import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CloseWait, PageWrites, type CloseWaitLine } from "./close-wait";
import { deferred } from "./test-deferred";
import windowClose from "../platform/window-close.json";

const TEXTS = { waiting: "waits", unfinished: "not finished", failed: "failed" };
const BOUND_MS = 1000;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** A control's CloseWait with the lines it has shown, last one last. */
function control() {
  const lines: CloseWaitLine[] = [];
  const wait = new CloseWait(TEXTS, (line) => lines.push(line), BOUND_MS);
  return { wait, lines, last: () => lines.at(-1) ?? null };
}

/** How a close request ended: "goes" or "stays", or "waits" while it has not. */
function outcome(request: Promise<void>) {
  let state = "waits";
  request.then(
    () => (state = "goes"),
    () => (state = "stays"),
  );
  return () => state;
}

describe("a close while a write of the control is under way", () => {
  it("goes at once, saying nothing, when no write is under way, also after one ended", async () => {
    const { wait, lines } = control();
    const first = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(0);
    expect(first()).toBe("goes");
    await wait.track(Promise.resolve(null));
    const second = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(0);
    expect(second()).toBe("goes");
    expect(lines.filter((line) => line !== null)).toEqual([]);
  });

  it("waits, saying so, and goes once the write is done within the bound", async () => {
    const { wait, last } = control();
    const write = deferred<null>();
    void wait.track(write.promise);
    const close = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(BOUND_MS - 1);
    expect(close()).toBe("waits");
    expect(last()).toEqual({ text: "waits", stayed: false });
    write.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("goes");
  });

  it("stays, saying why, when the write fails; the next close goes", async () => {
    const { wait, last } = control();
    const write = deferred<null>();
    wait.track(write.promise).catch(() => {});
    const close = outcome(wait.beforeClose());
    write.reject("disk full");
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("stays");
    expect(last()).toEqual({ text: "failed", stayed: true });
    const again = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(0);
    expect(again()).toBe("goes");
  });

  it("stays, saying why, past the bound; the next close goes without waiting, and the line goes when the write ends", async () => {
    const { wait, lines, last } = control();
    const write = deferred<null>();
    void wait.track(write.promise);
    const close = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(BOUND_MS);
    expect(close()).toBe("stays");
    expect(last()).toEqual({ text: "not finished", stayed: true });
    const shown = lines.length;
    const again = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(0);
    expect(again()).toBe("goes");
    expect(lines.length).toBe(shown);
    write.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toBeNull();
  });

  it("waits again for a new write, which clears what the last close said", async () => {
    const { wait, last } = control();
    void wait.track(deferred<null>().promise);
    const close = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(BOUND_MS);
    expect(close()).toBe("stays");
    const next = deferred<null>();
    void wait.track(next.promise);
    expect(last()).toBeNull();
    const again = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(BOUND_MS - 1);
    expect(again()).toBe("waits");
    next.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(again()).toBe("goes");
  });

  it("waits for every write under way, and stays, saying why, when one of them failed", async () => {
    const { wait, last } = control();
    const first = deferred<null>();
    const second = deferred<null>();
    void wait.track(first.promise);
    wait.track(second.promise).catch(() => {});
    const close = outcome(wait.beforeClose());
    first.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("waits");
    second.reject("disk full");
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("stays");
    expect(last()).toEqual({ text: "failed", stayed: true });
  });

  it("waits for nothing and says nothing when the program ends", async () => {
    const { wait, lines } = control();
    void wait.track(deferred<null>().promise);
    const close = outcome(wait.beforeClose(true));
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("goes");
    expect(lines.filter((line) => line !== null)).toEqual([]);
  });
});

describe("the writes of a page", () => {
  const BACKUP = { waiting: "backup waits", unfinished: "backup not finished", failed: "backup failed" };
  const EXPORT = { waiting: "export waits", unfinished: "export not finished", failed: "export failed" };

  it("go on without their control, whose line the page shows until a control of their kind is on screen", async () => {
    const writes = new PageWrites(BOUND_MS);
    const backup = deferred<null>();
    const exported = deferred<null>();
    const backupShown = writes.shownBy(BACKUP);
    const menuShown = writes.shownBy(EXPORT);
    void writes.track(BACKUP, backup.promise);
    void writes.track(EXPORT, exported.promise);
    // The page with the Export menu is left; the tournament bar stays.
    menuShown();
    const close = outcome(writes.beforeClose());
    await vi.advanceTimersByTimeAsync(0);
    expect(writes.line(BACKUP)).toEqual({ text: "backup waits", stayed: false });
    expect(writes.unshownLines()).toEqual([{ text: "export waits", stayed: false }]);
    expect(writes.anyLine()).toBe(true);
    // Another page's Export menu shows the line again.
    const otherMenuShown = writes.shownBy(EXPORT);
    expect(writes.unshownLines()).toEqual([]);
    otherMenuShown();
    backup.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("waits");
    exported.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(close()).toBe("goes");
    expect(writes.anyLine()).toBe(false);
    backupShown();
  });
});

describe("the wait of a window on the desktop", () => {
  // What the page's answer may take to reach the shell on a busy machine.
  const ANSWER_MS = 2000;

  it("gives up on a write that never ends, keeping the window, before the shell stops waiting for the page", async () => {
    const lines: CloseWaitLine[] = [];
    const wait = new CloseWait(TEXTS, (line) => lines.push(line));
    void wait.track(deferred<null>().promise);
    const close = outcome(wait.beforeClose());
    await vi.advanceTimersByTimeAsync(windowClose.shellWaitsForChangesMs - ANSWER_MS);
    expect(close()).toBe("stays");
    expect(lines.at(-1)).toEqual({ text: "not finished", stayed: true });
  });
});
