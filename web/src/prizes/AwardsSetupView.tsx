import { useRef, useState } from "react";
import { Link } from "react-router-dom";
import { uiConfig } from "../domain/config";
import { digitsOnly } from "../domain/number-input";
import { CloseWaitNote } from "../widgets/CloseWaitNote";
import { DropdownMenu, type DropdownMenuItem } from "../widgets/DropdownMenu";
import type { AwardsEditing } from "./awards-editing";
import { formulaContext } from "./awards-view";
import { builtInFormulaHint, storedFormulaHint } from "./formula-menu";
import { amountText, bahtText } from "../domain/money-text";
import { CARD } from "./PageParts";
import { applyPrizeFormula, builtInPrizeFormulas } from "./prize-formulas";
import { prizeSheetLabel, type PrizeEditRow } from "./prize-rows";
import { addSheet, deleteSheet, deleteSheetQuestion, newPrizeRow, renameSheet } from "./prize-sheets";
import { PrizeTable } from "./PrizeTable";
import type { PrizeFormulas } from "./usePrizeFormulas";

interface SetupProps {
  editing: AwardsEditing;
  formulas: PrizeFormulas;
  /** The text typed for the number of competing categories. */
  count: string;
  setCount(text: string): void;
}

interface Renaming {
  from: string;
  text: string;
}

/** The setup view: the money cards, the category's prize list on its sheets, counts and buckets. */
export function AwardsSetupView({ editing, formulas, count, setCount }: SetupProps) {
  const { view, page, set } = editing;
  const { category, rows, sheets, activeSheet, severalSheets } = view;
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const renamingRef = useRef(renaming);
  renamingRef.current = renaming;

  const setRows = (next: PrizeEditRow[]) => set("drafts", next);
  const applySheets = (edit: { rows: PrizeEditRow[]; sheets: string[]; active: string }) => {
    set("drafts", edit.rows);
    set("sheetDrafts", edit.sheets);
    set("activeSheets", edit.active);
  };

  // Enter or Escape ends the rename, and the blur that follows must not commit a second time.
  const endRename = (commit: boolean) => {
    const state = renamingRef.current;
    if (!state) return;
    renamingRef.current = null;
    setRenaming(null);
    if (!commit) return;
    const result = renameSheet(sheets, rows, state.from, state.text);
    if (result === null) return;
    if ("clash" in result) {
      page.setError(result.clash);
      return;
    }
    applySheets(result);
    page.setError(null);
  };

  const removeSheet = (sheet: string) => {
    const count = rows.filter((row) => row.sheet === sheet).length;
    if (count > 0 && !window.confirm(deleteSheetQuestion(sheet, count))) return;
    applySheets(deleteSheet(sheets, rows, sheet));
  };

  const n = Number(count);
  const formulaItems: DropdownMenuItem[] = [
    ...builtInPrizeFormulas(view.pot.groups, uiConfig.awardsTop5Percents, uiConfig.awardsRankPercents).map(
      (formula) => ({
        key: `builtin:${formula.name}`,
        icon: "🏆",
        label: formula.name,
        hint: builtInFormulaHint(formula, view.budgets.perCategoryBudget),
        onSelect: () => applyFormula(formula),
      }),
    ),
    ...formulas.formulas.map((formula) => ({
      key: `formula:${formula.name}`,
      icon: "📋",
      label: formula.name,
      hint: storedFormulaHint(formula),
      onSelect: () => applyFormula(formula),
      onDelete: () => formulas.deleteFormula(formula.name),
    })),
    {
      key: "import",
      icon: "📥",
      label: "นำเข้าสูตรจาก Excel…",
      hint: "ไฟล์ .xlsx ตามแม่แบบ — ชื่อสูตรซ้ำจะแทนที่ของเดิม",
      separatorBefore: true,
      onSelect: formulas.importFormula,
    },
    {
      key: "template",
      icon: "📄",
      label: "ดาวน์โหลดแม่แบบ Excel",
      hint: "มีตัวอย่างและวิธีกรอก",
      onSelect: formulas.downloadTemplate,
    },
  ];
  function applyFormula(formula: Parameters<typeof applyPrizeFormula>[0]) {
    const next = applyPrizeFormula(formula, rows, activeSheet, severalSheets, formulaContext(view), (q) =>
      window.confirm(q),
    );
    if (next) setRows(next);
  }

  return (
    <div className="space-y-6">
      <MoneyCards editing={editing} />
      {view.config === null && (
        <p className="rounded border border-blue-200 bg-blue-50 px-4 py-3 text-sm text-blue-800">
          ยังไม่ได้ตั้งค่างบประมาณของประเภท "{category}" — ไปที่หน้า{" "}
          <Link to="/budget" className="font-medium underline">
            งบประมาณ
          </Link>{" "}
          แล้วเลือกแท็บ {category} เพื่อกรอกเงินสปอนเซอร์และค่าสมัครก่อน
        </p>
      )}

      <section className={CARD}>
        <div className="mb-3 flex flex-wrap items-center gap-2 border-b border-gray-200 pb-2 print:hidden">
          {sheets.map((sheet) => {
            const label = prizeSheetLabel(sheet);
            if (renaming && renaming.from === sheet) {
              return (
                <input
                  key={sheet}
                  autoFocus
                  aria-label="ชื่อแผ่น"
                  className="w-40 rounded border border-primary px-2 py-1 text-sm focus:outline-none focus:ring-2 focus:ring-primary"
                  value={renaming.text}
                  onChange={(e) => setRenaming({ from: sheet, text: e.target.value })}
                  onKeyDown={(e) => {
                    if (e.key === "Enter") endRename(true);
                    if (e.key === "Escape") endRename(false);
                  }}
                  onBlur={() => endRename(true)}
                />
              );
            }
            const active = sheet === activeSheet;
            return (
              <span
                key={sheet}
                className={`flex items-center gap-1 rounded-t px-2 py-1 text-sm ${
                  active ? "bg-primary/10 font-semibold text-primary" : "text-gray-600"
                }`}
              >
                <button
                  type="button"
                  // Pressing a tab cancels a rename: the name field must not take the press as a commit.
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => {
                    renamingRef.current = null;
                    setRenaming(null);
                    set("activeSheets", sheet);
                  }}
                >
                  📄 {label} <span className="text-xs text-gray-600">{rows.filter((r) => r.sheet === sheet).length}</span>
                </button>
                {active && (
                  <button
                    type="button"
                    title="เปลี่ยนชื่อแผ่น"
                    aria-label={`เปลี่ยนชื่อแผ่น ${label}`}
                    onClick={() => setRenaming({ from: sheet, text: sheet })}
                  >
                    ✏️
                  </button>
                )}
                {active && severalSheets && (
                  <button
                    type="button"
                    title="ลบแผ่นนี้"
                    aria-label={`ลบแผ่น ${label}`}
                    className="text-red-500"
                    onClick={() => removeSheet(sheet)}
                  >
                    ✕
                  </button>
                )}
              </span>
            );
          })}
          <button
            type="button"
            className="rounded px-2 py-1 text-sm text-primary hover:bg-primary/5"
            title="เพิ่มแผ่นรายการรางวัล เช่น แยกตามรุ่นอายุ หรือรางวัลพิเศษ — ทุกแผ่นใช้งบของประเภทนี้ร่วมกัน"
            onClick={() => applySheets(addSheet(sheets, rows))}
          >
            + เพิ่มแผ่น
          </button>
        </div>

        <div className="mb-3 flex flex-wrap items-center gap-3">
          <h2 className="mr-auto text-lg font-bold text-gray-900">
            รายการรางวัล — {category}
            {severalSheets && ` — ${prizeSheetLabel(activeSheet)}`}
          </h2>
          {editing.saveState}
          <DropdownMenu
            label="สร้างจากสูตร ▾"
            items={formulaItems}
            className="rounded border border-primary px-3 py-2 text-sm font-medium text-primary hover:bg-primary/5"
          />
          <button
            type="button"
            className="rounded border border-primary px-3 py-2 text-sm font-medium text-primary hover:bg-primary/5"
            onClick={() => setRows([...rows, newRowFor(view)])}
          >
            + เพิ่มรางวัล
          </button>
          {editing.saveButton}
        </div>

        {formulas.message && (
          <p
            role="status"
            className={`mb-3 rounded px-3 py-2 text-sm ${
              formulas.message.ok ? "bg-green-50 text-green-800" : "bg-red-50 text-red-700"
            }`}
          >
            {formulas.message.text}
          </p>
        )}
        <CloseWaitNote line={formulas.closeLine} className="mb-3 text-sm" />

        <div className="mb-3 flex flex-wrap items-center gap-2 text-sm">
          <span>กรอกข้อมูลจำนวนประเภทที่แข่งขัน</span>
          <input
            className="w-14 rounded border border-gray-300 px-2 py-1 text-center focus:outline-none focus:ring-2 focus:ring-primary"
            inputMode="numeric"
            placeholder="-"
            aria-label="จำนวนประเภทที่แข่งขัน"
            value={count}
            onChange={(e) => setCount(digitsOnly(e.target.value))}
          />
          {n > 0 && view.budgets.perCategoryBudget !== null ? (
            <span>
              งบรางวัล {amountText(view.budgets.prizeBudget)} ÷ {n} = ประเภทละ{" "}
              <b>{amountText(Math.floor(view.budgets.perCategoryBudget))}</b> บาท
              <span className="text-gray-500"> — สูตรคิด % จากยอดนี้</span>
            </span>
          ) : (
            <span className="text-gray-500">
              ใส่จำนวนประเภทที่แข่งขันเพื่อหารงบรางวัลเท่า ๆ กัน (เช่น ชาย + หญิง = 2) — ไม่ใส่ = สูตรใช้งบของแต่ละเพศ
            </span>
          )}
        </div>

        <PrizeTable view={view} setRows={setRows} />
      </section>

      <section className={CARD}>
        <h2 className="mb-3 text-lg font-bold text-gray-900">การแบ่งเงิน — {category}</h2>
        {view.pot.bucketAmounts.length === 0 ? (
          <p className="text-sm text-gray-500">ยังไม่ได้ตั้งค่าการแบ่งเงินในหน้างบประมาณ</p>
        ) : (
          <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
            {view.pot.bucketAmounts.map((bucket, i) => (
              <div key={i} className="rounded bg-gray-50 p-3 text-sm">
                <div className="text-gray-700">
                  {bucket.label}
                  <span className="text-gray-500"> ({bucket.percentage}%)</span>
                </div>
                <div className="font-bold">{amountText(bucket.amount)}</div>
              </div>
            ))}
          </div>
        )}
      </section>

      <p className="text-xs text-gray-500">
        แต่ละประเภทเป็นคนละกองเงิน — งบรางวัลและเงินสำรองมาจากการแบ่งเงินในหน้า
        <Link to="/budget" className="text-primary underline">
          งบประมาณ
        </Link>{" "}
        รางวัลแต่ละรายการกำหนดชื่อ ผู้ได้รับ และจำนวนเงินเอง แล้วเลือกว่าจ่ายจากงบรางวัลหรือเงินสำรอง (Gate in One
        ตั้งรางวัลที่แท็บ "รางวัล Gate in One" — คิดจากใบคะแนนให้เอง และสูตรไม่ลบหรือทับ)
        ส่วนเงินคืนหารเท่ากันทุกคนในกอง (ปัดลงเป็นเงินสด)
      </p>
    </div>
  );
}

/** "+ เพิ่มรางวัล": the row after the active sheet's last one. */
function newRowFor(view: AwardsEditing["view"]): PrizeEditRow {
  const sheetRows = view.rows.filter((row) => row.sheet === view.activeSheet);
  return newPrizeRow(sheetRows, view.activeSheet);
}

interface MoneyCardProps {
  title: string;
  total: number;
  used: number;
  subtitle: string;
  note?: string;
  noteClass?: string;
}

/** A budget with what the list spends of it and what is left (red when overspent). */
function MoneyCard({ title, total, used, subtitle, note, noteClass = "text-gray-500" }: MoneyCardProps) {
  const left = total - used;
  return (
    <div className={`rounded-lg bg-white p-4 shadow-sm ${left < 0 ? "ring-2 ring-red-400" : ""}`}>
      <div className="flex items-baseline justify-between">
        <span className="font-medium text-gray-700">{title}</span>
        <span className="text-xs text-gray-500">{subtitle}</span>
      </div>
      <div className="mt-1 text-2xl font-bold text-primary">{bahtText(total)}</div>
      <div className="mt-1 flex justify-between text-sm">
        <span>ใช้ไป {amountText(used)}</span>
        <span className={left < 0 ? "text-red-600" : "text-green-700"}>
          {left < 0 ? "เกินงบ" : "เหลือ"} {amountText(Math.abs(left))}
        </span>
      </div>
      {note && <p className={`mt-1 text-xs ${noteClass}`}>{note}</p>}
    </div>
  );
}

function MoneyCards({ editing }: { editing: AwardsEditing }) {
  const { view } = editing;
  const { pot, budgets, funding, config, reserve } = view;
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
      <div className="rounded-lg bg-white p-4 shadow-sm">
        <div className="font-medium text-gray-700">เงินรวมของ {view.category}</div>
        <div className="mt-1 text-2xl font-bold text-primary">{bahtText(pot.totalPot)}</div>
        <div className="mt-1 text-xs text-gray-500">
          สปอนเซอร์ {amountText(config?.sponsorAmount ?? 0)} + ค่าสมัคร {amountText(config?.feePerPerson ?? 0)} ×{" "}
          {pot.totalCount} คน
        </div>
      </div>
      <MoneyCard
        title="งบรางวัล"
        total={budgets.prizeBudget}
        used={funding.budgetSpent}
        subtitle={`${pot.bonusPercent}% ของเงินรวม`}
        note={funding.topUp > 0 ? `งบรางวัลไม่พอ — ดึงเงินสำรองมาสมทบ ${amountText(funding.topUp)} บาท` : undefined}
        noteClass="text-amber-700"
      />
      <MoneyCard
        title="เงินสำรอง"
        total={budgets.reserveBudget}
        used={funding.reserveSpent}
        subtitle={reserve ? `${reserve.percentage}% ของเงินรวม` : "ไม่มีกองสำรองในงบประมาณ"}
        note={
          funding.reserveSpent > 0
            ? `สมทบงบรางวัล ${amountText(funding.topUp)} + จ่ายรางวัลโดยตรง ${amountText(funding.reserveDirect)}`
            : undefined
        }
      />
    </div>
  );
}
