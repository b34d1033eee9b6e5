import { describe, expect, it } from "vitest";
import type { Prize } from "../domain/records";
import {
  CategoryWork,
  NO_CHANGES,
  changedCategories,
  changesAfterSave,
  prizesByCategory,
  withChange,
  type AwardsChanges,
} from "./awards-changes";
import { defaultGateInOneEntry } from "./gate-in-one";
import { addSheet } from "./prize-sheets";
import type { PrizeEditRow } from "./prize-rows";

function prize(extra: Partial<Prize>): Prize {
  return {
    id: "p",
    category: "บุคคล",
    name: "ชนะเลิศ",
    amount: 1000,
    source: "budget",
    rankGroup: "male",
    rank: 1,
    recipient: null,
    gates: null,
    sheet: null,
    ...extra,
  };
}

const STORED = prizesByCategory([
  prize({}),
  prize({ category: "ทีม", rankGroup: "gate-in-one", rank: null, name: "Gate in One", amount: 300, gates: "A1" }),
]);

const work = (changes: AwardsChanges, category = "บุคคล") =>
  new CategoryWork(category, changes, STORED.get(category) ?? []);

describe("unsaved changes per category", () => {
  it("marks a category while its rows differ from the stored ones, and not once they are typed back", () => {
    const rows = work(NO_CHANGES).rows;
    const edited = withChange(NO_CHANGES, "drafts", "บุคคล", [{ ...rows[0], amount: "1200" }]);
    expect(changedCategories(edited, STORED)).toEqual(["บุคคล"]);
    const back = withChange(edited, "drafts", "บุคคล", [{ ...rows[0], amount: "1000" }]);
    expect(changedCategories(back, STORED)).toEqual([]);
  });

  it("does not count the default Gate-in-One prize, or a sheet list equal to the stored one, as a change", () => {
    let changes = withChange(NO_CHANGES, "gioDrafts", "บุคคล", [defaultGateInOneEntry()]);
    changes = withChange(changes, "sheetDrafts", "บุคคล", [""]);
    expect(changedCategories(changes, STORED)).toEqual([]);
    expect(work(changes).gateInOneChanged).toBe(false);
  });

  it("lists changed categories by drafts, then Gate in One, then sheets, each once", () => {
    let changes = withChange(NO_CHANGES, "sheetDrafts", "ก", ["", "แผ่น 2"]);
    changes = withChange(changes, "gioDrafts", "ทีม", []);
    changes = withChange(changes, "drafts", "คู่ผสม", [row("ก", "")]);
    changes = withChange(changes, "gioDrafts", "ก", []);
    expect(changedCategories(changes, STORED)).toEqual(["คู่ผสม", "ทีม", "ก"]);
    const team = work(changes, "ทีม");
    expect([team.rowsChanged, team.gateInOneChanged]).toEqual([false, true]);
  });
});

describe("what a save sends", () => {
  it("sends no sheet marker for the unnamed sheet alone, and re-sends stored Gate-in-One rows unchanged", () => {
    const team = work(withChange(NO_CHANGES, "drafts", "ทีม", [row("อันดับ 1", "all:1")]), "ทีม");
    expect(team.prizesToSave().map((p) => [p.name, p.rankGroup, p.gates])).toEqual([
      ["อันดับ 1", "all", undefined],
      ["Gate in One", "gate-in-one", "A1"],
    ]);
  });

  it("sends both sheet markers before the rows after the first add, even for an empty sheet", () => {
    const current = work(NO_CHANGES);
    const { rows, sheets } = addSheet(current.sheets, current.rows);
    let changes = withChange(NO_CHANGES, "drafts", "บุคคล", rows);
    changes = withChange(changes, "sheetDrafts", "บุคคล", sheets);
    const sent = work(changes).prizesToSave();
    expect(sent.map((p) => [p.name, p.rankGroup, p.sheet])).toEqual([
      ["แผ่น 1", "prize-sheet", "แผ่น 1"],
      ["แผ่น 2", "prize-sheet", "แผ่น 2"],
      ["ชนะเลิศ", "male", "แผ่น 1"],
    ]);
    // A category that never saved Gate-in-One prizes keeps the default implicit.
    expect(sent.some((p) => p.rankGroup?.startsWith("gate-in-one"))).toBe(false);
  });

  it("sends the marker when the last Gate-in-One entry was removed", () => {
    const sent = work(withChange(NO_CHANGES, "gioDrafts", "ทีม", []), "ทีม").prizesToSave();
    expect(sent.map((p) => [p.name, p.rankGroup])).toEqual([["ไม่มีรางวัล Gate in One", "gate-in-one-none"]]);
  });

  it("keeps what was edited while the save ran, and drops what it sent", () => {
    const sentRows = [row("ก", "")];
    const sent = withChange(withChange(NO_CHANGES, "drafts", "บุคคล", sentRows), "activeSheets", "บุคคล", "แผ่น 1");
    const later = withChange(withChange(sent, "drafts", "ทีม", [row("ข", "")]), "gioDrafts", "บุคคล", []);
    const after = changesAfterSave(later, sent);
    expect([...after.drafts.keys()]).toEqual(["ทีม"]);
    expect([...after.gioDrafts.keys()]).toEqual(["บุคคล"]);
    expect(after.activeSheets.get("บุคคล")).toBe("แผ่น 1");
  });
});

function row(name: string, link: string): PrizeEditRow {
  return { name, amount: "500", source: "budget", link, recipient: "", sheet: "" };
}
