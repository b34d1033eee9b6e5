import { describe, expect, it } from "vitest";
import { createSaveChain, type SaveJob } from "./grouping-save-chain";

// A chain whose sends wait until the test answers them; it logs what happens, in order.
function harness() {
  const log: string[] = [];
  const pending: { job: SaveJob<string>; resolve: () => void; reject: (cause: unknown) => void }[] = [];
  const chain = createSaveChain<string>({
    send: (job) =>
      new Promise<void>((resolve, reject) => {
        log.push(`send ${job.groups}`);
        pending.push({ job, resolve, reject });
      }),
    stored: (job) => log.push(`stored ${job.groups}`),
    failed: (job, cause) => log.push(`failed ${job.groups}: ${String(cause)}`),
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  const answer = async (ok: boolean) => {
    const next = pending.shift()!;
    if (ok) next.resolve();
    else next.reject("เกทเริ่มไม่ถูกต้อง (0)");
    await settle();
  };
  const job = (groups: string, tournamentId = "t1") => ({ tournamentId, matchType: "บุคคล", groups });
  return { chain, log, answer, settle, job };
}

describe("save chain", () => {
  it("sends each save only after the one before it has answered", async () => {
    const { chain, log, answer, settle, job } = harness();
    chain.submit(job("1"));
    chain.submit(job("2"));
    await settle();
    expect(log).toEqual(["send 1"]);
    await answer(true);
    expect(log).toEqual(["send 1", "stored 1", "send 2"]);
    await answer(true);
    await chain.idle();
    expect(log).toEqual(["send 1", "stored 1", "send 2", "stored 2"]);
  });

  it("drops the saves of the tournament queued behind a failure, and sends later ones", async () => {
    const { chain, log, answer, settle, job } = harness();
    chain.submit(job("1"));
    chain.submit(job("2"));
    chain.submit(job("other", "t2"));
    await settle();
    await answer(false);
    chain.submit(job("3"));
    await answer(true);
    await answer(true);
    await chain.idle();
    expect(log).toEqual(["send 1", "failed 1: เกทเริ่มไม่ถูกต้อง (0)", "send other", "stored other", "send 3", "stored 3"]);
  });
});
