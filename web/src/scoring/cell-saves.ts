// The saves of score cells in flight. Saves of different cells go out at once, side by side; a
// save of a cell that still has one in flight waits for it, so the program applies a cell's
// values in the order they were typed and the last one typed is the one that stays. Each
// settled save says whether it is still the newest of its cell: an older answer must not
// decide what the cell shows.

export type SaveOutcome<T> = { ok: true; value: T; newest: boolean } | { ok: false; error: unknown; newest: boolean };

function sendNow<T>(send: () => Promise<T>): Promise<T> {
  try {
    return send();
  } catch (error) {
    return Promise.reject(error);
  }
}

export class CellSaves {
  private readonly tails = new Map<string, Promise<unknown>>();
  private readonly newest = new Map<string, number>();
  private count = 0;

  /** Runs `send` once every earlier save of the cell has settled; never rejects. */
  run<T>(cell: string, send: () => Promise<T>): Promise<SaveOutcome<T>> {
    const ticket = ++this.count;
    this.newest.set(cell, ticket);
    const before = this.tails.get(cell);
    // With nothing of the cell in flight the save goes out now, before any rendering.
    const sent = before === undefined ? sendNow(send) : before.then(send);
    const settled = sent.then(
      (value): SaveOutcome<T> => ({ ok: true, value, newest: this.newest.get(cell) === ticket }),
      (error: unknown): SaveOutcome<T> => ({ ok: false, error, newest: this.newest.get(cell) === ticket }),
    );
    this.tails.set(cell, settled);
    void settled.then(() => {
      if (this.tails.get(cell) === settled) this.tails.delete(cell);
    });
    return settled;
  }

  /**
   * A newer text of the cell will not be sent (it was refused): the saves in flight no longer
   * speak for what the cell shows.
   */
  supersede(cell: string): void {
    this.newest.set(cell, ++this.count);
  }

  /** True while a save of the cell is in flight. */
  busy(cell: string): boolean {
    return this.tails.has(cell);
  }

  /** Settles once every save in flight now, and every save queued behind it, has settled. */
  async settled(): Promise<void> {
    await Promise.all(this.tails.values());
  }
}
