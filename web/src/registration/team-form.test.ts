import { describe, expect, it } from "vitest";
import type { Athlete, Team } from "../domain/records";
import {
  MEMBER_TWICE,
  addSlot,
  checkTeamForm,
  chooseInSlot,
  removeSlot,
  slotCandidates,
  slotCount,
  takenIds,
} from "./team-form";

const teamMode = { minMembers: 4, maxMembers: 6 };
const pairMode = { minMembers: 2, maxMembers: 2 };
const member = (id: string) => ({ id }) as Athlete;
const team = (id: string, matchType: string, ids: string[]): Team =>
  ({ id, matchType, name: id, tournamentId: "t", members: ids.map(member) }) as Team;

const teamContext = { tournamentId: "t", type: "ทีม", mode: teamMode, shortLabel: "ทีม", automaticName: null };
const pairContext = { tournamentId: "t", type: "คู่ผสม", mode: pairMode, shortLabel: "คู่", automaticName: "คู่ที่ 4" };

describe("checkTeamForm", () => {
  it.each([
    ["no tournament", { id: null, name: "", slots: [] }, { ...teamContext, tournamentId: null }, "กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อน"],
    ["a blank team name", { id: null, name: "  ", slots: ["a"] }, teamContext, "กรุณาตั้งชื่อทีม"],
    ["3 of 4", { id: null, name: "ทีม 1", slots: ["a", "", "b", "c"] }, teamContext, "ทีม ต้องมีสมาชิก 4-6 คน (ตอนนี้เลือกไว้ 3 คน)"],
    ["a pair of one", { id: null, name: "", slots: ["a"] }, pairContext, "คู่ผสม ต้องมีสมาชิก 2 คน (ตอนนี้เลือกไว้ 1 คน)"],
    ["a member twice", { id: null, name: "ทีม 1", slots: ["a", "b", "a", "c"] }, teamContext, MEMBER_TWICE],
  ])("refuses %s", (_, form, context, error) => {
    expect(checkTeamForm(form, context)).toEqual({ ok: false, error });
  });

  it("names an unnamed pair automatically and sends the filled slots in order", () => {
    expect(checkTeamForm({ id: "p", name: " ", slots: ["", "b", "a"] }, { ...pairContext, mode: { minMembers: 2, maxMembers: 3 } })).toEqual({
      ok: true,
      value: { tournamentId: "t", id: "p", name: "คู่ที่ 4", matchType: "คู่ผสม", athleteIds: ["b", "a"] },
    });
    expect(checkTeamForm({ id: null, name: " ทีมลำปาง ", slots: ["a", "b", "c", "d"] }, teamContext)).toMatchObject({
      ok: true,
      value: { id: null, name: "ทีมลำปาง" },
    });
  });
});

describe("member slots", () => {
  it("shows at least the minimum, grows by one up to what is chosen, and removes in place", () => {
    expect(slotCount([], teamMode)).toBe(4);
    expect(slotCount(["a", "", "", "", "e"], teamMode)).toBe(5);
    expect(chooseInSlot([], 2, "c")).toEqual(["", "", "c"]);
    expect(addSlot(["a"], 4)).toEqual(["a", "", "", "", ""]);
    expect(addSlot(["a", "b", "c", "d", "e", "f", "g"], 4)).toEqual(["a", "b", "c", "d", ""]);
    expect(removeSlot(["a", "b", "c", "d", "e"], 1, 5)).toEqual(["a", "c", "d", "e"]);
  });

  it("offers a slot its own choice and everyone not taken by another team of the type or another slot", () => {
    const athletes = ["a", "b", "c", "d", "e"].map(member);
    const teams = [team("t1", "ทีม", ["a"]), team("t2", "คู่ผสม", ["b"]), team("t3", "ทีม", ["e"])];
    const taken = takenIds(teams, "ทีม", "t3");
    expect([...taken]).toEqual(["a"]);
    const offered = slotCandidates(athletes, ["c", "d", ""], 0, taken).map((a) => a.id);
    expect(offered).toEqual(["b", "c", "e"]);
    expect(slotCandidates(athletes, ["c", "d", ""], 2, taken).map((a) => a.id)).toEqual(["b", "e"]);
  });
});
