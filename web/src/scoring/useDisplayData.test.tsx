// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { athleteRecord, tournamentRecord } from "../domain/test-fixtures";
import { DISPLAY_REFRESH_MS } from "./ranking-display";
import { useDisplayData } from "./useDisplayData";

// Every load answers new lists, equal to the last ones unless a test changes what they hold.
const stored = vi.hoisted(() => ({ sponsors: [] as { id: string; name: string; amount: number }[], athletes: [] as unknown[] }));
vi.mock("./api", () => ({
  getMatchResults: async () => [],
  listMatchDates: async () => ["2026-02-14"],
  getSponsors: async () => stored.sponsors.map((sponsor) => ({ ...sponsor })),
}));
vi.mock("../registration/api", () => ({
  getAthletes: async () => structuredClone(stored.athletes),
  getTeams: async () => [],
}));
vi.mock("../tournaments/api", () => ({ listTournaments: async () => [tournamentRecord({ id: "t1" })] }));

beforeEach(() => {
  vi.useFakeTimers();
  stored.sponsors = [{ id: "s1", name: "ร้านห้าพัน", amount: 5000 }];
  stored.athletes = [athleteRecord({ id: "a1" })];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const nextLoad = (ms = DISPLAY_REFRESH_MS) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

describe("useDisplayData", () => {
  it("keeps the sponsors and the lists that a reload finds unchanged, and takes those it finds changed", async () => {
    const { result } = renderHook(() => useDisplayData("t1"));
    await nextLoad(0);
    const first = result.current;
    expect(first.sponsors).toEqual(stored.sponsors);

    await nextLoad();
    expect(result.current.lastUpdate).not.toBe(first.lastUpdate);
    expect(result.current.sponsors).toBe(first.sponsors);
    expect(result.current.data).toBe(first.data);

    stored.sponsors = [...stored.sponsors, { id: "s2", name: "บริษัทสองหมื่น", amount: 20000 }];
    await nextLoad();
    expect(result.current.sponsors).toEqual(stored.sponsors);
    expect(result.current.data).toBe(first.data);
  });
});
