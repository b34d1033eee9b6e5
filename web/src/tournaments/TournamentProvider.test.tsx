// @vitest-environment jsdom
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Tournament } from "../domain/records";
import { tournamentRecord } from "../domain/test-fixtures";
import { CURRENT_TOURNAMENT_KEY } from "./stored-tournament-id";
import { TournamentProvider } from "./TournamentProvider";
import { useTournaments } from "./useTournaments";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../platform/platform", () => ({ invoke }));

const t = (id: string, extra: Partial<Tournament> = {}) => tournamentRecord({ id, name: `ทัวร์ ${id}`, ...extra });

/** Answers each command from the table; a function entry is called with the arguments. */
function answer(table: Record<string, unknown>) {
  invoke.mockImplementation((cmd: string, args: unknown) => {
    if (!(cmd in table)) return Promise.reject(`Command ${cmd} not found`);
    const entry = table[cmd];
    return typeof entry === "function" ? entry(args) : Promise.resolve(entry);
  });
}

const wrapper = ({ children }: { children: ReactNode }) => <TournamentProvider>{children}</TournamentProvider>;

async function mounted() {
  const view = renderHook(() => useTournaments(), { wrapper });
  await waitFor(() => expect(invoke.mock.calls.map(([cmd]) => cmd)).toContain("list_tournaments"));
  await act(async () => {});
  return view;
}

beforeEach(() => {
  window.localStorage.clear();
  invoke.mockReset();
});
afterEach(cleanup);

describe("current tournament across starts", () => {
  it.each([
    ["no stored id: the first listed is chosen and stored", null, ["a", "b"], "a"],
    ["a stored id still listed stays current", "b", ["a", "b"], "b"],
    ["a stored id whose file is gone gives way to the first listed", "gone", ["a", "b"], "a"],
    ["no tournaments: nothing current and the key removed", "a", [], null],
  ])("%s", async (_, stored, ids, expected) => {
    if (stored !== null) window.localStorage.setItem(CURRENT_TOURNAMENT_KEY, stored);
    answer({ list_tournaments: ids.map((id) => t(id)) });
    const { result } = await mounted();
    expect(result.current.current?.id ?? null).toBe(expected);
    expect(window.localStorage.getItem(CURRENT_TOURNAMENT_KEY)).toBe(expected);
    expect(invoke.mock.calls.filter(([cmd]) => cmd === "list_tournaments")).toHaveLength(1);
  });

  it("a failed listing shows its text, lists nothing and keeps the stored id", async () => {
    window.localStorage.setItem(CURRENT_TOURNAMENT_KEY, "a");
    answer({});
    const { result } = await mounted();
    expect(result.current.error).toBe("Command list_tournaments not found");
    expect(result.current.tournaments).toEqual([]);
    expect(result.current.current).toBeNull();
    expect(window.localStorage.getItem(CURRENT_TOURNAMENT_KEY)).toBe("a");
  });
});

describe("operations", () => {
  it("create sends null for omitted values, puts the answer first and makes it current", async () => {
    answer({
      list_tournaments: [t("a")],
      create_tournament: (args: { name: string }) => Promise.resolve(t("new", { name: args.name })),
    });
    const { result } = await mounted();
    await act(() => result.current.create("  ใหม่  "));
    expect(invoke).toHaveBeenLastCalledWith("create_tournament", { name: "  ใหม่  ", eventDate: null, venue: null, format: "hat" });
    expect(result.current.tournaments.map((x) => x.id)).toEqual(["new", "a"]);
    expect(result.current.current?.id).toBe("new");
    expect(window.localStorage.getItem(CURRENT_TOURNAMENT_KEY)).toBe("new");
  });

  it("deleting the current tournament leaves none current and removes the key", async () => {
    answer({ list_tournaments: [t("a"), t("b")], delete_tournament: null });
    const { result } = await mounted();
    await act(() => result.current.remove("a"));
    expect(invoke).toHaveBeenLastCalledWith("delete_tournament", { id: "a" });
    expect(result.current.tournaments.map((x) => x.id)).toEqual(["b"]);
    expect(result.current.current).toBeNull();
    expect(window.localStorage.getItem(CURRENT_TOURNAMENT_KEY)).toBeNull();
  });

  it("update trims, sends null for empty values and patches the entry", async () => {
    answer({ list_tournaments: [t("a", { venue: "เดิม" })], update_tournament: null });
    const { result } = await mounted();
    await act(() => result.current.update("a", "  ชื่อใหม่ ", "", "   "));
    expect(invoke).toHaveBeenLastCalledWith("update_tournament", {
      tournamentId: "a",
      name: "ชื่อใหม่",
      eventDate: null,
      venue: null,
    });
    expect(result.current.current).toEqual(t("a", { name: "ชื่อใหม่" }));
  });

  it("a failed command rejects with its text and changes nothing", async () => {
    answer({
      list_tournaments: [t("a")],
      set_tournament_format: () => Promise.reject("รูปแบบการแข่งขันไม่ถูกต้อง: Hat"),
    });
    const { result } = await mounted();
    const before = result.current.tournaments;
    await act(() => expect(result.current.setFormat("a", "Hat")).rejects.toBe("รูปแบบการแข่งขันไม่ถูกต้อง: Hat"));
    expect(result.current.tournaments).toBe(before);
    expect(result.current.error).toBeNull();
  });

  it("setStartCourse changes the tournament current when it was called, and calls nothing without one", async () => {
    let release: () => void = () => undefined;
    answer({
      list_tournaments: [t("a"), t("b")],
      set_start_course: () => new Promise<null>((r) => (release = () => r(null))),
    });
    const { result } = await mounted();
    let pending: Promise<void> = Promise.resolve();
    act(() => {
      pending = result.current.setStartCourse("female", "B");
    });
    act(() => result.current.setCurrentId("b"));
    await act(async () => {
      release();
      await pending;
    });
    expect(invoke).toHaveBeenLastCalledWith("set_start_course", { tournamentId: "a", sex: "female", course: "B" });
    expect(result.current.tournaments.map((x) => x.startCourseFemale)).toEqual(["B", "A"]);

    act(() => result.current.setCurrentId(null));
    invoke.mockClear();
    await act(() => result.current.setStartCourse("male", "B"));
    expect(invoke).not.toHaveBeenCalled();
  });

  it("useTournaments outside the provider throws", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useTournaments())).toThrow("useTournaments must be used inside <TournamentProvider>");
  });
});
