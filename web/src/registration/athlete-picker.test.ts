import { describe, expect, it } from "vitest";
import { offeredAthletes, sexLabel, typedText } from "./athlete-picker";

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

describe("typedText", () => {
  it.each([
    ["", "วีระ", "วีระ"],
    ["ธนากร แก้วมณี", "ธนากร แก้วมณีวีระ", "วีระ"], // typed after the name
    ["ธนากร แก้วมณี", "วีธนากร แก้วมณี", "วี"], // typed before it
    ["ธนากร แก้วมณี", "ธนากร วแก้วมณี", "ว"], // typed inside it
    ["ธนากร แก้วมณี", "ส", "ส"], // typed over the whole name, selected
    ["ธนากร แก้วมณี", "ธนากร แก้วมณ", ""], // a deletion types nothing
    ["abc", "abbc", "b"], // a letter like its neighbour
    ["abc", "abcabc", "abc"], // pasted
  ])("%j becoming %j typed %j", (shown, next, typed) => {
    expect(typedText(shown, next)).toBe(typed);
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
