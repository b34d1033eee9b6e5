// Sends the grouping page's saves one after another. Each save carries a tab's whole list, so
// the order in which they reach the store decides what is kept: a save starts only when the one
// before it has answered, and an older list can never land after a newer one. A failed save
// drops the saves of the same tournament that were waiting behind it (they were built on the
// edit that failed); the page then goes back to the last stored state. Nothing is retried.

export interface SaveJob<L> {
  tournamentId: string;
  matchType: string;
  groups: L;
}

export interface SaveChainHandlers<L> {
  send(job: SaveJob<L>): Promise<unknown>;
  stored(job: SaveJob<L>): void;
  failed(job: SaveJob<L>, cause: unknown): void;
}

export interface SaveChain<L> {
  /** Queues a save behind every save already queued. */
  submit(job: SaveJob<L>): void;
  /** Resolves once every save queued so far has answered (or was dropped). */
  idle(): Promise<void>;
}

export function createSaveChain<L>(handlers: SaveChainHandlers<L>): SaveChain<L> {
  let tail: Promise<void> = Promise.resolve();
  // Bumped for a tournament when one of its saves fails; saves queued before that are dropped.
  const failures = new Map<string, number>();

  return {
    submit(job) {
      const epoch = failures.get(job.tournamentId) ?? 0;
      tail = tail.then(async () => {
        if ((failures.get(job.tournamentId) ?? 0) !== epoch) return;
        let ok = false;
        try {
          await handlers.send(job);
          ok = true;
        } catch (cause) {
          failures.set(job.tournamentId, epoch + 1);
          handlers.failed(job, cause);
        }
        if (ok) handlers.stored(job);
      });
      // A fault in a handler must not stop the saves queued after this one.
      tail = tail.catch((fault: unknown) => console.error(fault));
    },
    idle() {
      return tail;
    },
  };
}
