import { describe, expect, it } from "vitest";
import { builtInPrizeFormulas } from "./prize-formulas";
import { builtInFormulaHint, formulaImportedText, templateSavedText } from "./formula-menu";

describe("formula menu texts", () => {
  const [top5] = builtInPrizeFormulas([{ key: "all", label: "รวม" }], [35, 26, 17, 12, 10], []);

  it("names the budget a built-in formula shares out: the category's share, rounded down, when counts are typed", () => {
    expect(builtInFormulaHint(top5, null)).toBe("อันดับ 1-5 แบ่งงบรางวัล 35 / 26 / 17 / 12 / 10% — ล้างรายการเดิมก่อน");
    expect(builtInFormulaHint(top5, 12500.75)).toBe(
      "อันดับ 1-5 แบ่งงบประเภทละ 12,500 35 / 26 / 17 / 12 / 10% — ล้างรายการเดิมก่อน",
    );
  });

  it("reports an import by name and count, and a saved template by its file name", () => {
    expect(formulaImportedText(top5)).toBe('นำเข้าสูตร "Top 5" แล้ว (5 รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"');
    expect(templateSavedText("/home/a/แม่แบบสูตรรางวัล.xlsx")).toBe("บันทึกแม่แบบแล้ว: แม่แบบสูตรรางวัล.xlsx");
    expect(templateSavedText("C:\\x\\t.xlsx")).toBe("บันทึกแม่แบบแล้ว: t.xlsx");
  });
});
