import { describe, expect, it } from "vitest";
import { tournamentRecord } from "../domain/test-fixtures";
import {
  backupFileName,
  createRequest,
  deleteQuestion,
  editFormOf,
  formatHint,
  optionLabel,
  rowDetail,
  singlePath,
  updateRequest,
} from "./tournament-bar";

const t = tournamentRecord;

describe("labels", () => {
  it.each([
    [{ eventDate: "2025-12-24", format: "open" }, "ชิงแชมป์ (2025-12-24) · OPEN"],
    [{ format: "hat" }, "ชิงแชมป์ · เปิดหมวก"],
    [{ eventDate: "", format: "hat" }, "ชิงแชมป์ () · เปิดหมวก"],
  ])("selector entry of %j", (extra, expected) => {
    expect(optionLabel(t(extra))).toBe(expected);
  });

  it.each([
    [{ eventDate: "2025-12-24", venue: "สนามกลาง" }, "2025-12-24 · สนามกลาง"],
    [{ venue: "สนามกลาง" }, "สนามกลาง"],
    [{ eventDate: "2025-12-24" }, "2025-12-24"],
    [{}, null],
  ])("row detail of %j", (extra, expected) => {
    expect(rowDetail(t(extra))).toBe(expected);
  });

  it("the questions and the hint", () => {
    expect(deleteQuestion("ชิงแชมป์")).toBe('ลบทัวร์นาเมนต์ "ชิงแชมป์" และข้อมูลคะแนนทั้งหมดของทัวร์นี้?');
    expect(formatHint("open")).toMatch(/^OPEN: /);
    expect(formatHint("hat")).toMatch(/^เปิดหมวก: /);
  });

  it("the backup name takes the name as a file name holds it and today's date in UTC", () => {
    // 00:30 on 2 March in Bangkok is still 1 March in UTC.
    expect(backupFileName("ทัวร์ A/B", new Date("2025-03-01T17:30:00Z"))).toBe("tallyrook-ทัวร์ A-B-2025-03-01.db");
  });

  it("the backup name of a long Thai name fits the file systems, shortened between whole characters", () => {
    const bytes = (text: string) => new TextEncoder().encode(text).length;
    const day = new Date("2025-03-01T05:00:00Z");
    // 90 characters, 268 bytes: with "tallyrook-", the date and ".db", 292.
    const name = "การแข่งขันวู้ดบอลชิงแชมป์ประเทศไทยประจำปีสองพันห้าร้อยหกสิบเก้าชิงถ้วยพระราชทาน รอบชนะเลิศ";
    expect(name.length).toBe(90);
    const proposed = backupFileName(name, day);
    expect(bytes(proposed)).toBeLessThanOrEqual(255);
    expect(proposed).toMatch(/^tallyrook-การแข่งขัน.*…-2025-03-01\.db$/);
    // A cluster of three characters in nine bytes is kept whole or left out whole.
    expect(backupFileName("ที่".repeat(30), day)).toBe(`tallyrook-${"ที่".repeat(25)}…-2025-03-01.db`);
  });

  it.each([
    ["/home/u/a.db", "/home/u/a.db"],
    [null, null],
    [["/a.db"], null],
    [undefined, null],
  ])("open-dialog answer %j gives %j", (answer, expected) => {
    expect(singlePath(answer)).toBe(expected);
  });
});

describe("what the forms send", () => {
  it.each([
    [{ name: "   ", date: "", venue: "", format: "hat" }, null],
    [
      { name: "  ทัวร์  ", date: "2025-01-02", venue: "  สนาม ", format: "open" },
      { name: "ทัวร์", eventDate: "2025-01-02", venue: "สนาม", format: "open" },
    ],
    [
      { name: "ทัวร์", date: "", venue: "  ", format: "hat" },
      { name: "ทัวร์", eventDate: undefined, venue: undefined, format: "hat" },
    ],
  ])("create form %j", (form, expected) => {
    expect(createRequest(form)).toEqual(expected);
  });

  it("an edit row starts from the tournament, absent values as empty text", () => {
    expect(editFormOf(t({ eventDate: "2025-01-02" }))).toEqual({ id: "t1", name: "ชิงแชมป์", date: "2025-01-02", venue: "" });
  });

  it.each([
    [null, null],
    [{ id: "t1", name: "  ", date: "", venue: "" }, null],
    [
      { id: "t1", name: " ใหม่ ", date: "", venue: " x " },
      { tournamentId: "t1", name: " ใหม่ ", eventDate: undefined, venue: " x " },
    ],
  ])("edit row %j", (form, expected) => {
    expect(updateRequest(form)).toEqual(expected);
  });
});
