import { describe, expect, it } from "vitest";
import type { Tournament } from "../domain/records";
import { tournamentRecord } from "../domain/test-fixtures";
import {
  created,
  currentOf,
  detailsSet,
  detailsToSend,
  formatSet,
  initialState,
  listFailed,
  listed,
  removed,
  startCourseSet,
  type TournamentState,
} from "./tournament-store";

const t = (id: string, extra: Partial<Tournament> = {}) => tournamentRecord({ id, name: `ทัวร์ ${id}`, ...extra });

const state = (ids: string[], currentId: string | null, error: string | null = null): TournamentState => ({
  tournaments: ids.map((id) => t(id)),
  currentId,
  error,
});

describe("a listing chooses the current tournament", () => {
  it.each([
    ["no stored id: the first listed", null, ["a", "b"], "a"],
    ["stored id still listed: kept", "b", ["a", "b"], "b"],
    ["stored id gone: the first listed", "gone", ["a", "b"], "a"],
    ["empty stored id: the first listed", "", ["a", "b"], "a"],
    ["no tournaments: none", "a", [], null],
  ])("%s", (_, storedId, ids, expected) => {
    const next = listed({ ...initialState(storedId), error: "เดิม" }, ids.map((id) => t(id)));
    expect(next.currentId).toBe(expected);
    expect(next.tournaments.map((x) => x.id)).toEqual(ids);
    expect(next.error).toBeNull();
  });

  it("a failed listing keeps the list and the current id and records the text", () => {
    const before = state(["a"], "a");
    expect(listFailed(before, "อ่านไม่ได้")).toEqual({ ...before, error: "อ่านไม่ได้" });
  });

  it("current is the listed entry of the current id, or null", () => {
    expect(currentOf(state(["a", "b"], "b"))?.id).toBe("b");
    expect(currentOf(state(["a"], "x"))).toBeNull();
    expect(currentOf(state(["a"], null))).toBeNull();
  });
});

describe("answers patch the newest list", () => {
  it("a created tournament goes first, unsorted, and becomes current", () => {
    const next = created(state(["a", "b"], "b"), t("new", { eventDate: "1999-01-01" }));
    expect(next.tournaments.map((x) => x.id)).toEqual(["new", "a", "b"]);
    expect(next.currentId).toBe("new");
  });

  it.each([
    ["the current one leaves no current tournament", "a", null],
    ["another one keeps the current tournament", "b", "a"],
  ])("removing %s", (_, id, expected) => {
    const next = removed(state(["a", "b"], "a"), id);
    expect(next.tournaments.map((x) => x.id)).toEqual(["a", "b"].filter((x) => x !== id));
    expect(next.currentId).toBe(expected);
  });

  it("format, start courses and details change only their own entry", () => {
    let s = state(["a", "b"], "a");
    s = formatSet(s, "b", "open");
    s = startCourseSet(s, "b", "male", "B");
    s = startCourseSet(s, "a", "female", "B");
    s = detailsSet(s, "b", { name: "ใหม่", eventDate: "2025-03-01", venue: null });
    expect(s.tournaments).toEqual([
      t("a", { startCourseFemale: "B" }),
      t("b", { format: "open", startCourseMale: "B", name: "ใหม่", eventDate: "2025-03-01" }),
    ]);
  });

  it("answers in any order keep each other's changes", () => {
    const start = state(["a", "b"], "a");
    const afterCreate = created(start, t("c"));
    // The format answer arrives after the creation and still applies to the newest list.
    const afterFormat = formatSet(afterCreate, "a", "open");
    expect(afterFormat.tournaments.map((x) => [x.id, x.format])).toEqual([
      ["c", "hat"],
      ["a", "open"],
      ["b", "hat"],
    ]);
  });
});

describe("details sent by an edit", () => {
  it.each([
    ["  ชื่อ  ", "2025-01-02", "  สนาม  ", { name: "ชื่อ", eventDate: "2025-01-02", venue: "สนาม" }],
    ["ชื่อ", "", "   ", { name: "ชื่อ", eventDate: null, venue: null }],
    ["ชื่อ", undefined, undefined, { name: "ชื่อ", eventDate: null, venue: null }],
    ["ชื่อ", null, null, { name: "ชื่อ", eventDate: null, venue: null }],
    ["ชื่อ", " 2025 ", "x", { name: "ชื่อ", eventDate: " 2025 ", venue: "x" }],
  ])("%j %j %j", (name, date, venue, expected) => {
    expect(detailsToSend(name, date, venue)).toEqual(expected);
  });
});
