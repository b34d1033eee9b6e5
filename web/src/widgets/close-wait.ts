// A window that is closed while its page writes a file the user chose (a backup, an export, on a
// USB stick or a network share that may answer slowly) waits for that write, with a line saying
// so, and closes once it is done, also when the control that started it is gone. It stays,
// saying why, when the write failed or did not finish within the bound; a further close then goes
// without waiting for it. When the program ends, nothing is waited for.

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

/** The writes of a control's kind under way, and what a close of its window does about them. */
export class CloseWait {
  /** The writes under way, each as how it settles. */
  private readonly writes = new Set<Promise<Settled>>();
  /** Writes a close gave up waiting for (the window stayed, saying so): a further close goes without them. */
  private readonly givenUp = new Set<Promise<Settled>>();
  /** A close is waiting for writes. */
  private closing = false;

  constructor(
    private readonly texts: CloseWaitTexts,
    private readonly show: (line: CloseWaitLine) => void,
    private readonly boundMs: number = CLOSE_WAIT_MS,
  ) {}

  /**
   * Marks `write` as under way until it settles; answers how it settled, once it is no longer
   * under way.
   */
  track<T>(write: Promise<T>): Promise<T> {
    const work: Promise<Settled> = write.then(
      () => "done",
      () => "failed",
    );
    this.writes.add(work);
    this.show(null);
    const ended = work.then(() => {
      this.writes.delete(work);
      // A wait that was given up is over: the control's own line says how the write ended.
      if (this.givenUp.delete(work) && this.givenUp.size === 0 && !this.closing) this.show(null);
    });
    return ended.then(() => write);
  }

  /**
   * Answers a close request of the window: fulfilled when the window may go, rejected when it
   * stays (the line then says why). When the program ends, the window goes whatever is under way,
   * and nothing is waited for.
   */
  async beforeClose(ending = false): Promise<void> {
    const waited = [...this.writes].filter((work) => !this.givenUp.has(work));
    if (waited.length === 0 || ending) return;
    this.closing = true;
    this.show({ text: this.texts.waiting, stayed: false });
    const all: Promise<Settled> = Promise.all(waited).then((settled) => (settled.includes("failed") ? "failed" : "done"));
    let timer: ReturnType<typeof setTimeout> | undefined;
    const bound = new Promise<Settled>((resolve) => {
      timer = setTimeout(() => resolve("unfinished"), this.boundMs);
    });
    let settled = await Promise.race([all, bound]);
    clearTimeout(timer);
    // Writes that ended at the very bound have ended.
    if (settled === "unfinished" && waited.every((work) => !this.writes.has(work))) settled = await all;
    this.closing = false;
    if (settled === "done") {
      this.show(null);
      return;
    }
    if (settled === "unfinished") for (const work of waited) if (this.writes.has(work)) this.givenUp.add(work);
    this.show({ text: settled === "failed" ? this.texts.failed : this.texts.unfinished, stayed: true });
    throw new Error(settled);
  }
}

/** One kind of write of a page: its close wait, its line, and how many of its controls show it. */
class WriteKind {
  line: CloseWaitLine = null;
  shown = 0;
  readonly wait: CloseWait;

  constructor(texts: CloseWaitTexts, boundMs: number, changed: () => void) {
    this.wait = new CloseWait(
      texts,
      (line) => {
        this.line = line;
        changed();
      },
      boundMs,
    );
  }
}

/**
 * The writes of files the user chose (backups, exports) that a page has under way, by kind (the
 * texts of its controls), and what a close of the window does about them. They belong to the
 * page, not to the control that started them: a write goes on when its control is gone (its page
 * was left), and a close of the window still waits for it and says so, where a control of its
 * kind is on screen or else where the page shows the lines no control shows.
 */
export class PageWrites {
  private readonly kinds = new Map<CloseWaitTexts, WriteKind>();
  private readonly listeners = new Set<() => void>();
  private version = 0;

  constructor(private readonly boundMs: number = CLOSE_WAIT_MS) {}

  /** Marks `write` of the kind `texts` as under way (CloseWait.track). */
  track<T>(texts: CloseWaitTexts, write: Promise<T>): Promise<T> {
    return this.kind(texts).wait.track(write);
  }

  /** The line about a close of the window for writes of the kind `texts`. */
  line(texts: CloseWaitTexts): CloseWaitLine {
    return this.kinds.get(texts)?.line ?? null;
  }

  /** A control of the kind `texts` shows its line until the function answered is called. */
  shownBy(texts: CloseWaitTexts): () => void {
    const kind = this.kind(texts);
    kind.shown += 1;
    this.changed();
    return () => {
      kind.shown -= 1;
      this.changed();
    };
  }

  /** The lines of the kinds that no control on screen shows, for the page to show. */
  unshownLines(): CloseWaitLine[] {
    return [...this.kinds.values()].filter((kind) => kind.shown === 0 && kind.line !== null).map((kind) => kind.line);
  }

  /** Every line up, wherever it is shown. */
  lines(): CloseWaitLine[] {
    return [...this.kinds.values()].filter((kind) => kind.line !== null).map((kind) => kind.line);
  }

  /** Whether a line about a close of the window is up, wherever it is shown. */
  anyLine(): boolean {
    return [...this.kinds.values()].some((kind) => kind.line !== null);
  }

  /** Answers a close request of the window for every kind (CloseWait.beforeClose). */
  async beforeClose(ending = false): Promise<void> {
    const answers = await Promise.allSettled([...this.kinds.values()].map((kind) => kind.wait.beforeClose(ending)));
    const refused = answers.find((answer) => answer.status === "rejected");
    if (refused) throw refused.reason;
  }

  /** Calls `listener` whenever a line or a control showing one changes; answers the function that stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** A number that changes with every change `subscribe` reports. */
  snapshot(): number {
    return this.version;
  }

  private kind(texts: CloseWaitTexts): WriteKind {
    let kind = this.kinds.get(texts);
    if (kind === undefined) {
      kind = new WriteKind(texts, this.boundMs, () => this.changed());
      this.kinds.set(texts, kind);
    }
    return kind;
  }

  private changed(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }
}
