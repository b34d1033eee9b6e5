// A hold on the page that several can take at once (a print and an export's read of the tables):
// it is on while any of them holds it, each release counts once however often it is called, and
// what waits for the page runs once the last has let go.

export interface CountedHold {
  /** Takes the hold until the function it answers is called. */
  take(): () => void;
  /** Whether anyone holds it now. */
  held(): boolean;
  /** Runs `then` once nobody holds it: at once when nobody does. */
  whenFree(then: () => void): void;
}

/** A hold that tells `changed` whether it is on after every take and every release. */
export function countedHold(changed: (held: boolean) => void = () => {}): CountedHold {
  let holds = 0;
  let waiting: (() => void)[] = [];
  return {
    take() {
      holds++;
      changed(true);
      let released = false;
      return () => {
        if (released) return;
        released = true;
        holds--;
        changed(holds > 0);
        if (holds === 0) for (const then of waiting.splice(0)) then();
      };
    },
    held: () => holds > 0,
    whenFree(then) {
      if (holds === 0) then();
      else waiting.push(then);
    },
  };
}
