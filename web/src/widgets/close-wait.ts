// A window that is closed while a control of its page writes a file the user chose (a backup, an
// export, on a USB stick or a network share that may answer slowly) waits for that write, with a
// line saying so, and closes once it is done. It stays, saying why, when the write failed or did
// not finish within the bound; a further close then goes without waiting for it.

import windowClose from "../platform/window-close.json";

/** What the control says while its window waits, and why the window stayed. */
export interface CloseWaitTexts {
  /** The window waits for the write. */
  waiting: string;
  /** The write did not finish within the bound: the window stays. */
  unfinished: string;
  /** The write failed (the control shows its failure): the window stays. */
  failed: string;
}

/** The line the control shows: a wait, or why the window stayed. */
export type CloseWaitLine = { text: string; stayed: boolean } | null;

/**
 * How long a window waits for such a write. The desktop shell lets a closing window go once no
 * command of its page that changes something has answered for a while (native/shell/wkg.windows.cpp):
 * both bounds stand in platform/window-close.json, the page's the shorter, so that the page answers
 * first and a write that does not finish keeps the window and says so.
 */
export const CLOSE_WAIT_MS = windowClose.pageWaitsForWriteMs;

type Settled = "done" | "failed" | "unfinished";

/** The one write of a control at a time, and what a close of its window does about it. */
export class CloseWait {
  private work: Promise<Settled> | null = null;
  /** The window stayed because this write did not finish: the next close does not wait for it. */
  private told = false;

  constructor(
    private readonly texts: CloseWaitTexts,
    private readonly show: (line: CloseWaitLine) => void,
    private readonly boundMs: number = CLOSE_WAIT_MS,
  ) {}

  /**
   * Marks `write` as the control's write under way until it settles; answers how it settled, once
   * it is no longer under way.
   */
  track<T>(write: Promise<T>): Promise<T> {
    const work: Promise<Settled> = write.then(
      () => "done",
      () => "failed",
    );
    this.work = work;
    this.told = false;
    this.show(null);
    const ended = work.then(() => {
      if (this.work !== work) return;
      this.work = null;
      // A wait that was given up is over: the control's own line says how the write ended.
      if (this.told) this.show(null);
      this.told = false;
    });
    return ended.then(() => write);
  }

  /**
   * Answers a close request of the window: fulfilled when the window may go, rejected when it
   * stays (the line then says why).
   */
  async beforeClose(): Promise<void> {
    const work = this.work;
    if (work === null || this.told) return;
    this.show({ text: this.texts.waiting, stayed: false });
    let timer: ReturnType<typeof setTimeout> | undefined;
    const bound = new Promise<Settled>((resolve) => {
      timer = setTimeout(() => resolve("unfinished"), this.boundMs);
    });
    let settled = await Promise.race([work, bound]);
    clearTimeout(timer);
    // A write that ended at the very bound has ended.
    if (settled === "unfinished" && this.work !== work) settled = await work;
    if (settled === "done") return;
    if (settled === "unfinished") this.told = true;
    this.show({ text: settled === "failed" ? this.texts.failed : this.texts.unfinished, stayed: true });
    throw new Error(settled);
  }
}
