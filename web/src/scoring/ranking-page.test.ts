import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import {
  absentAthletes,
  displayAddress,
  displayWindowLabel,
  isDivisionList,
  latestKeptDate,
  rankingKey,
  rankingTexts,
  toggleDisplayDivision,
  type RankingTextInput,
} from "./ranking-page";

describe("settings", () => {
  it("keys the first configured type's settings without the type and every other type's with it", () => {
    expect(rankingKey("t1", "gender", "บุคคล")).toBe("ranking:t1:gender");
    expect(rankingKey("t1", "gender", "ทีม")).toBe("ranking:t1:ทีม:gender");
    expect(rankingKey("t1", "hat-view")).toBe("ranking:t1:hat-view");
    expect(rankingKey(null, "gender", "ทีม")).toBeNull();
    expect([isDivisionList(["all"]), isDivisionList([]), isDivisionList(["u54", 3]), isDivisionList("all")]).toEqual([
      true,
      false,
      false,
      false,
    ]);
  });

  it.each([
    [["all"], "all", ["all"]],
    [["all"], "u54", ["all", "u54"]],
    [["u69", "all"], "u54", ["all", "u54", "u69"]],
    [["all", "u54", "gone"], "o55", ["all", "u54", "o55"]],
    [["u54"], "u54", ["u54"]],
  ])("toggling %j at %s gives %j", (list, key, expected) => {
    expect(toggleDisplayDivision(list, key)).toEqual(expected);
  });
});

describe("display windows", () => {
  it("labels windows by the type's configured position, and a type of registrations only by its name", () => {
    const configured = ["บุคคล", "ทีม", "คู่ผสม"];
    expect(configured.map((type) => displayWindowLabel(type, configured))).toEqual([
      "ranking-display",
      "ranking-display-1",
      "ranking-display-2",
    ]);
    expect(displayWindowLabel("ผสม 3 คน", configured)).toBe("ranking-display-type:ผสม 3 คน");
  });

  it("writes the address in form encoding, Thai percent-encoded, parameters in order", () => {
    expect(displayAddress({ tournamentId: "t 1", date: "2025-01-10" }, ["all", "u54"], "คู่")).toBe(
      "index.html?view=ranking-display&tournament=t+1&date=2025-01-10&divisions=all%2Cu54&event=%E0%B8%84%E0%B8%B9%E0%B9%88",
    );
  });
});

describe("rankingTexts", () => {
  const base: RankingTextInput = {
    type: "บุคคล",
    kind: "individual",
    count: 4,
    open: false,
    dayView: false,
    sex: "female",
    divisionLabel: null,
    date: "2025-01-10",
    start: "B",
    menStart: "A",
    tournamentName: "ชิงแชมป์",
  };

  it.each([
    [{}, "อันดับสะสมหญิง", "เริ่มคอร์ส B", "อันดับสะสมหญิง — ชิงแชมป์"],
    [{ dayView: true, divisionLabel: "รุ่นอายุ 54 ปีลงมา" }, "อันดับรายวันหญิง รุ่นอายุ 54 ปีลงมา", "วันที่ 2025-01-10 · เริ่มคอร์ส B", "อันดับรายวันหญิง รุ่นอายุ 54 ปีลงมา — 2025-01-10"],
    [{ dayView: true, open: true, sex: "male", date: "" }, "อันดับ OPEN ชาย", "เริ่มคอร์ส B", "อันดับ OPEN ชาย — ยังไม่มีวันแข่ง"],
    [{ kind: "pair", type: "คู่ผสม" }, "อันดับคู่ผสม", "วันที่ 2025-01-10", "อันดับคู่ผสม — 2025-01-10"],
    [{ kind: "team", type: "ทีม", date: "" }, "อันดับทีม", "", "อันดับทีม — ยังไม่มีวันแข่ง"],
  ] as const)("%j", (change, title, subtitle, heading) => {
    const texts = rankingTexts({ ...base, ...change });
    expect([texts.title, texts.subtitle, texts.heading]).toEqual([title, subtitle, heading]);
  });

  it("explains the tie rule with the course played later", () => {
    expect(rankingTexts({ ...base, dayView: true }).explanation).toBe(
      "เรียงจากคะแนนสุทธิ (คะแนนรวม − แต้มต่อ) น้อยไปมาก แต้มต่อมาจากค่าเฉลี่ยเกมซ้อม (หน้าแฮนดิแคป) ไม่มีคะแนนซ้อม = 0 — " +
        "เสมอกันตามกติกาสมาคม:หญิงเริ่มคอร์ส B จึงดูคะแนนคอร์ส A (คอร์สที่เล่นทีหลัง) น้อยกว่าได้อันดับดีกว่า ถ้ายังเท่ากันไล่ดูเกท 12, 11, 10 ... ทีละเกท",
    );
    expect(rankingTexts({ ...base, kind: "team", type: "ทีม" }).explanation).toContain(
      "เท่ากันดูคอร์ส B (แข่งหลังสุด) → ไล่เกท 12, 11, 10 ... ถ้าเท่ากันทุกขั้นเทียบคนถัดไป — ทีมที่คะแนนยังไม่ครบ 4 คนไม่จัดอันดับ",
    );
  });
});

describe("the day's athletes", () => {
  it("lists the athletes of the sex without a ranked row in Thai order; keeps a date or takes the latest", () => {
    const athletes = [
      athleteRecord({ id: "1", name: "สมชาย" }),
      athleteRecord({ id: "2", name: "กมล" }),
      athleteRecord({ id: "3", name: "ขจร" }),
      athleteRecord({ id: "4", name: "มาลี", sex: "female" }),
    ];
    expect(absentAthletes(athletes, "male", new Set(["3"])).map((a) => a.name)).toEqual(["กมล", "สมชาย"]);
    expect(latestKeptDate("2025-01-10", ["2025-01-10", "2025-01-11"])).toBe("2025-01-10");
    expect(latestKeptDate("2024-12-31", ["2025-01-10", "2025-01-11"])).toBe("2025-01-11");
    expect(latestKeptDate("x", [])).toBe("");
  });
});
