import { describe, expect, it } from "vitest";
import { offeredAthletes, sexLabel } from "./athlete-picker";

const athletes = [
  { id: "1", name: "Somchai Dee", province: "เชียงใหม่", matchType: "บุคคล" },
  { id: "2", name: "สมหญิง ใจดี", province: "ลำปาง", matchType: "บุคคล, คู่ผสม" },
  { id: "3", name: "Anan", province: "ภูเก็ต", matchType: "ทีม" },
];

describe("offeredAthletes", () => {
  it.each([
    ["", ["1", "2", "3"]],
    ["   ", ["1", "2", "3"]],
    ["  SOMCHAI ", ["1"]],
    ["dee", ["1"]],
    ["ลำปาง", ["2"]], // by province only
    ["คู่ผสม", ["2"]], // by match type only
    ["บุคคล", ["1", "2"]],
    ["an", ["3"]],
    ["nobody", []],
  ])("%j offers %j in the given order", (query, ids) => {
    expect(offeredAthletes(athletes, query).map((a) => a.id)).toEqual(ids);
  });
});

describe("sexLabel", () => {
  it.each([
    ["male", "ชาย"],
    ["female", "หญิง"],
    ["", "หญิง"],
    ["Male", "หญิง"],
  ])("%j reads %j", (sex, label) => {
    expect(sexLabel(sex)).toBe(label);
  });
});
