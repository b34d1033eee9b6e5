// @vitest-environment jsdom
import { act, cleanup, render, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import { ScoreGrid } from "./ScoreGrid";
import { deferred } from "../widgets/test-deferred";
import type { ScoreRow } from "./score-board";
import { useScoreBoard, type UnsavedCell } from "./useScoreBoard";

const api = vi.hoisted(() => ({
  setGateScore: vi.fn(),
  deleteGateScore: vi.fn(),
  getMatchResults: vi.fn(),
  listMatchDates: vi.fn(),
  createMatchDate: vi.fn(),
  deleteMatchDate: vi.fn(),
}));
vi.mock("./api", () => api);
vi.mock("../registration/api", () => ({
  getAthletes: async () => [athleteRecord({ id: "a1", name: "สมชาย" })],
  getTeams: async () => [],
}));


const ROW: ScoreRow = { key: "a1", name: "สมชาย", note: null, sex: "male", athleteId: "a1", teamId: null };
const DAY = "2025-01-10";

beforeEach(() => {
  localStorage.clear();
  api.getMatchResults.mockResolvedValue([]);
  api.listMatchDates.mockResolvedValue([DAY]);
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("useScoreBoard", () => {
  async function loaded() {
    const hook = renderHook(() => useScoreBoard("t1"));
    await waitFor(() => expect(hook.result.current.date).toBe(DAY));
    return hook;
  }

  it("sends a cell's next value only after its previous save, and keeps a failed value unsaved", async () => {
    const { result } = await loaded();
    const first = deferred<null>();
    const second = deferred<null>();
    api.setGateScore.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);

    act(() => result.current.commit(ROW, "", "A", 1, "4"));
    act(() => result.current.commit(ROW, "", "A", 1, "5"));
    expect(api.setGateScore).toHaveBeenCalledTimes(1);
    expect(result.current.saving).toBe(2);

    await act(async () => first.resolve(null));
    expect(result.current.matrix[DAY].a1).toEqual({ "A-1": 4 });
    // The older answer does not decide the cell: its newer value is still on its way.
    expect(result.current.unsaved[DAY].a1["A-1"]).toEqual({ state: "saving", text: "5" });
    expect(api.setGateScore).toHaveBeenLastCalledWith({
      tournamentId: "t1",
      athleteId: "a1",
      matchDate: DAY,
      event: "",
      teamId: null,
      course: "A",
      gateNumber: 1,
      strokes: 5,
    });

    await act(async () => second.reject("database is locked"));
    expect(result.current.error).toBe("database is locked");
    expect(result.current.unsaved[DAY].a1["A-1"]).toEqual({ state: "failed", text: "5" });
    expect(result.current.matrix[DAY].a1).toEqual({ "A-1": 4 });
    expect(result.current.saving).toBe(0);

    // Typing the stored value again leaves nothing unsaved and sends nothing.
    act(() => result.current.commit(ROW, "", "A", 1, "04"));
    expect(result.current.unsaved[DAY].a1["A-1"]).toBeUndefined();
    expect(api.setGateScore).toHaveBeenCalledTimes(2);
  });

  it("before the window closes, sends a failed cell again and holds the window while a stroke is still not stored", async () => {
    const { result } = await loaded();
    api.setGateScore
      .mockRejectedValueOnce("database is locked")
      .mockResolvedValueOnce(null)
      .mockRejectedValueOnce("database is locked");
    await act(async () => result.current.commit(ROW, "", "A", 1, "4"));
    // A later save clears the error box; a refused 0 is shown as refused and holds nothing.
    await act(async () => result.current.commit(ROW, "", "A", 3, "3"));
    act(() => result.current.commit(ROW, "", "A", 2, "0"));
    expect(result.current.error).toBeNull();

    let refusal: unknown = null;
    await act(async () => {
      await result.current.finish().catch((failure: unknown) => (refusal = failure));
    });
    expect(api.setGateScore).toHaveBeenCalledTimes(3);
    expect(refusal).toBe("database is locked");
    expect(result.current.error).toBe("database is locked");
    expect(result.current.unsaved[DAY].a1["A-1"]).toEqual({ state: "failed", text: "4" });

    api.setGateScore.mockResolvedValueOnce(null);
    await act(async () => result.current.finish());
    expect(api.setGateScore).toHaveBeenCalledTimes(4);
    expect(result.current.matrix[DAY].a1).toEqual({ "A-1": 4, "A-3": 3 });
    expect(result.current.unsaved[DAY].a1["A-1"]).toBeUndefined();
  });

  it("sends the stored value typed again after a save of the cell still in flight", async () => {
    const { result } = await loaded();
    const first = deferred<null>();
    api.setGateScore.mockReturnValueOnce(first.promise);
    api.deleteGateScore.mockResolvedValue(null);
    act(() => result.current.commit(ROW, "", "A", 1, "5"));
    // Nothing is stored yet: the emptied cell is the stored state, but 5 is on its way.
    act(() => result.current.commit(ROW, "", "A", 1, ""));
    await act(async () => first.resolve(null));
    await act(async () => result.current.finish());
    expect(api.deleteGateScore).toHaveBeenCalledTimes(1);
    expect(result.current.matrix[DAY].a1).toEqual({});
    expect(result.current.unsaved[DAY]?.a1?.["A-1"]).toBeUndefined();
  });

  it("deletes an emptied cell, refuses 0, and names a pair without members", async () => {
    api.getMatchResults.mockResolvedValue([
      { id: "c", tournamentId: "t1", athleteId: "a1", matchDate: DAY, event: "", teamId: null, courseATotal: 4, courseBTotal: 0, total: 4, gates: [{ course: "A", gateNumber: 1, strokes: 4, gateInOne: false }] },
    ]);
    const { result } = await loaded();
    api.deleteGateScore.mockResolvedValue(null);
    act(() => result.current.commit(ROW, "", "A", 1, "0"));
    expect(api.setGateScore).not.toHaveBeenCalled();
    // A refused 0 is not stored, and the cell says so.
    expect(result.current.unsaved[DAY].a1["A-1"]).toEqual({ state: "failed", text: "0" });
    await act(async () => result.current.commit(ROW, "", "A", 1, ""));
    expect(api.deleteGateScore).toHaveBeenCalledTimes(1);
    expect(result.current.matrix[DAY].a1).toEqual({});
    expect(result.current.lastSaved).not.toBeNull();

    act(() => result.current.commit({ ...ROW, key: "pair:p1", name: "คู่ที่ 1", athleteId: null, teamId: "p1" }, "คู่ผสม", "A", 2, ""));
    expect(result.current.error).toBe("คู่ที่ 1 ยังไม่มีสมาชิก — เพิ่มสมาชิกในหน้าลงทะเบียนก่อน");
  });
});

describe("ScoreGrid", () => {
  // jsdom lays nothing out: the grid's scroller gets a screen's height, so that it draws its lines.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  });
  afterEach(() => vi.restoreAllMocks());
  const grid = (cells: Record<string, number>, unsaved: Record<string, UnsavedCell> = {}) => (
    <ScoreGrid
      lines={[{ kind: "row", row: ROW }]}
      cells={{ a1: cells }}
      unsaved={{ a1: unsaved }}
      multi={false}
      typeName="บุคคล"
      emptyText={null}
      scrollKey=""
      onCommit={onCommit}
    />
  );
  const onCommit = vi.fn();
  const input = (column: string) => document.querySelector<HTMLInputElement>(`input[data-column="${column}"]`)!;

  it("keeps a typed value that is not stored, and takes a newly stored value into a clean cell", () => {
    const view = render(grid({ "A-1": 4 }));
    expect(input("A-1").value).toBe("4");
    input("A-1").value = "5";
    const failed = { "A-1": { state: "failed", text: "5" } } as const;
    view.rerender(grid({ "A-1": 4, "A-2": 3 }, failed));
    expect(input("A-1").value).toBe("5");
    expect(input("A-1").dataset.unsaved).toBe("failed");
    view.rerender(grid({ "A-1": 6, "A-2": 1 }));
    expect([input("A-1").value, input("A-2").value, input("A-2").title]).toEqual(["6", "1", "Gate in One"]);
    expect(document.querySelector("[data-row-total]")?.textContent).toBe("72/24");

    // Drawn anew (another filter, type or day and back), a cell shows its unsaved text again.
    view.unmount();
    render(grid({ "A-1": 4 }, failed));
    expect([input("A-1").value, input("A-1").dataset.unsaved]).toEqual(["5", "failed"]);
  });

  it("commits the cell being edited when it goes away with the focus still in it", () => {
    const view = render(grid({}));
    input("A-2").focus();
    input("A-2").value = "3";
    view.unmount();
    expect(onCommit).toHaveBeenCalledTimes(1);
    expect(onCommit).toHaveBeenCalledWith(ROW, "A", 2, "3");
  });
});
