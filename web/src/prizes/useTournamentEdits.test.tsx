// @vitest-environment jsdom
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useTournamentEdits } from "./useTournamentEdits";

interface Held {
  tournamentId: string;
  figure: string;
}

afterEach(cleanup);

/** Loads that answer only when the test resolves them, by tournament. */
function heldLoads() {
  const waiting = new Map<string, (data: Held) => void>();
  const load = vi.fn(
    (tournamentId: string) => new Promise<Held>((resolve) => waiting.set(tournamentId, resolve)),
  );
  const answer = (tournamentId: string, figure: string) =>
    act(async () => waiting.get(tournamentId)!({ tournamentId, figure }));
  return { load, answer };
}

function render(load: (id: string) => Promise<Held>, keep = vi.fn()) {
  return renderHook(({ id }) => useTournamentEdits<Held>(id, load, keep), {
    initialProps: { id: "t1" as string | null },
  });
}

describe("useTournamentEdits", () => {
  it("drops the answer of a load that a change of tournament has overtaken", async () => {
    const { load, answer } = heldLoads();
    const hook = render(load);
    hook.rerender({ id: "t2" });
    await answer("t2", "ของ t2");
    await answer("t1", "ของ t1");
    expect(hook.result.current.data).toEqual({ tournamentId: "t2", figure: "ของ t2" });
  });

  it("shows and saves nothing of the previous tournament while the next one loads", async () => {
    const { load, answer } = heldLoads();
    const keep = vi.fn();
    const hook = render(load, keep);
    await answer("t1", "ของ t1");
    act(() => hook.result.current.edit((d) => ({ ...d, figure: "แก้แล้ว" })));
    expect(keep).toHaveBeenLastCalledWith({ tournamentId: "t1", figure: "แก้แล้ว" });

    hook.rerender({ id: "t2" });
    expect(hook.result.current.data).toBeNull();
    const write = vi.fn(async () => true);
    await act(() => hook.result.current.save(write, vi.fn()));
    act(() => hook.result.current.edit((d) => ({ ...d, figure: "ไม่ควรเกิด" })));
    expect(write).not.toHaveBeenCalled();
    await answer("t2", "ของ t2");
    expect(hook.result.current.data).toEqual({ tournamentId: "t2", figure: "ของ t2" });
    expect(keep).not.toHaveBeenCalledWith(expect.objectContaining({ tournamentId: "t2", figure: "แก้แล้ว" }));
  });

  it("applies a save's answers to its own tournament: here, or in its kept edits after a change", async () => {
    const { load, answer } = heldLoads();
    const hook = render(load);
    await answer("t1", "ของ t1");
    let finish!: () => void;
    const keepAway = vi.fn();
    let saving!: Promise<void>;
    act(() => {
      saving = hook.result.current.save(async (held, apply) => {
        expect(held.tournamentId).toBe("t1");
        await new Promise<void>((resolve) => (finish = resolve));
        apply((d) => ({ ...d, figure: "บันทึกแล้ว" }));
        return true;
      }, keepAway);
    });
    hook.rerender({ id: "t2" });
    await answer("t2", "ของ t2");
    await act(async () => {
      finish();
      await saving;
    });
    expect(hook.result.current.data).toEqual({ tournamentId: "t2", figure: "ของ t2" });
    expect(hook.result.current.savedAt).toBeNull();
    expect(keepAway).toHaveBeenCalledTimes(1);
    expect(keepAway.mock.calls[0][0]).toBe("t1");
    expect(keepAway.mock.calls[0][1]({ tournamentId: "t1", figure: "x" })).toEqual({
      tournamentId: "t1",
      figure: "บันทึกแล้ว",
    });
    await waitFor(() => expect(hook.result.current.saving).toBe(false));
  });

  it("shows a failed load's text and no lists", async () => {
    const hook = render(() => Promise.reject("ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (t1.db)"));
    await waitFor(() => expect(hook.result.current.error).toBe("ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (t1.db)"));
    expect(hook.result.current.data).toBeNull();
  });
});
