// The texts of the setup view's formula menu and of what its actions report.

import type { PrizeFormula } from "../domain/records";
import { fileNameOf } from "../export/export-texts";
import { amountText } from "../domain/money-text";

/** "อันดับ 1-5 แบ่งงบรางวัล 35 / 26 / 17 / 12 / 10% — ล้างรายการเดิมก่อน" */
export function builtInFormulaHint(formula: PrizeFormula, perCategoryBudget: number | null): string {
  const base = perCategoryBudget !== null ? `งบประเภทละ ${amountText(Math.floor(perCategoryBudget))}` : "งบรางวัล";
  const percents = formula.prizes.map((prize) => prize.percent ?? 0).join(" / ");
  return `อันดับ 1-${formula.prizes.length} แบ่ง${base} ${percents}% — ล้างรายการเดิมก่อน`;
}

export function storedFormulaHint(formula: PrizeFormula): string {
  return `${formula.prizes.length} รายการ — นำเข้าจาก Excel`;
}

export function deleteFormulaQuestion(name: string): string {
  return `ลบสูตร "${name}"? (รายการรางวัลที่สร้างจากสูตรนี้ไปแล้วไม่หาย)`;
}

export function formulaImportedText(formula: PrizeFormula): string {
  return `นำเข้าสูตร "${formula.name}" แล้ว (${formula.prizes.length} รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"`;
}

export const IMPORT_FAILED_PREFIX = "นำเข้าสูตรไม่สำเร็จ: ";

export function templateSavedText(path: string): string {
  return `บันทึกแม่แบบแล้ว: ${fileNameOf(path)}`;
}
