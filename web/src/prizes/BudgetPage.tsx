import { useCallback, useEffect } from "react";
import { uiConfig } from "../domain/config";
import { digitsOnly } from "../domain/number-input";
import { ExportMenu } from "../export/ExportMenu";
import { PrintHeader } from "../export/PrintHeader";
import { useTournaments } from "../tournaments/useTournaments";
import { TypeTabs } from "../widgets/TypeTabs";
import { usePersistedState } from "../widgets/usePersistedState";
import {
  budgetSheets,
  budgetTotals,
  categoryMoney,
  deleteSponsorQuestion,
  formatBaht,
  isDirty,
  personsIn,
  unsavedParts,
  type SponsorRow,
} from "./budget-page";
import { CategoryCards, PotCard, SplitCard } from "./BudgetCategoryCards";
import { CARD, ErrorBox, FIELD, NoTournamentNotice, RemoveCell, SaveButton, SaveState } from "./PageParts";
import { useBudgetData, type BudgetData, type BudgetPageData } from "./useBudgetData";

const HEADING = "งบประมาณและการจ่ายเงิน";
const ADD_SPONSOR = "+ เพิ่มผู้สนับสนุน";

const isText = (value: unknown) => typeof value === "string";

/** The budget page: sponsors, the pool divided among categories, each category's fee and split. */
export function BudgetPage() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const page = useBudgetData(tournamentId);
  const [selected, setSelected] = usePersistedState<string>(
    tournamentId ? `budget:${tournamentId}:type` : null,
    uiConfig.matchTypes[0] ?? "",
    isText,
  );
  const data = page.data;
  const categories = data ? [...data.drafts.keys()] : [];
  const category = categories.includes(selected) ? selected : (categories[0] ?? "");
  // A category that no longer exists gives way to the first one, and that choice is kept.
  useEffect(() => {
    if (data && category !== "" && category !== selected) setSelected(category);
  });
  const exportSheets = useCallback(() => (data ? budgetSheets(data, data.athletes) : []), [data]);

  const loaded = data !== null && data.configurations.has(category) && data.drafts.has(category);
  if (!current || !loaded) {
    return (
      <div>
        <h1 className="mb-6 text-3xl font-bold text-gray-900">{HEADING}</h1>
        {page.error !== null && <ErrorBox text={page.error} />}
        <NoTournamentNotice what="ตั้งค่างบประมาณ" />
      </div>
    );
  }

  const unsaved = unsavedParts(data);
  return (
    <div>
      <PrintHeader title={`งบประมาณ — ${category}`} />
      <div className="mb-6 flex flex-wrap items-center gap-3 print:hidden">
        <h1 className="mr-auto text-3xl font-bold text-gray-900">{HEADING}</h1>
        <ExportMenu title="งบประมาณ" extraSheets={exportSheets} />
        <SaveState saved={page.savedAt !== null} unsaved={unsaved} />
        <SaveButton saving={page.saving} disabled={unsaved.length === 0} onSave={page.save} />
      </div>
      {page.error !== null && <ErrorBox text={page.error} />}

      <div className="mb-6 grid grid-cols-1 gap-6 xl:grid-cols-2">
        <SponsorsCard data={data} page={page} />
        <PoolSplitCard data={data} page={page} />
      </div>

      <TypeTabs
        types={categories}
        value={category}
        onChange={setSelected}
        badge={(type) => (
          <>
            {personsIn(data.athletes, type)} คน
            {isDirty(data, type) && <span className="ml-1 text-amber-700">•</span>}
          </>
        )}
      />
      <div className="mt-4 space-y-6">
        <CategoryCards data={data} category={category} setDraft={page.setDraft} />
        <PotCard data={data} category={category} />
        <SplitCard data={data} category={category} setDraft={page.setDraft} />
      </div>
    </div>
  );
}

interface SectionProps {
  data: BudgetData;
  page: BudgetPageData;
}

function SponsorsCard({ data, page }: SectionProps) {
  const rows = data.sponsorRows;
  const { pool } = budgetTotals(data, data.athletes);
  const change = (index: number, row: SponsorRow) => page.setSponsorRows(rows.map((r, i) => (i === index ? row : r)));
  const remove = (index: number) => {
    const question = deleteSponsorQuestion(rows[index]);
    if (question !== null && !window.confirm(question)) return;
    page.setSponsorRows(rows.filter((_, i) => i !== index));
  };
  return (
    <section className={CARD}>
      <div className="mb-3 flex items-center justify-between">
        <h2 className="text-lg font-bold text-gray-900">ผู้สนับสนุน</h2>
        <button
          type="button"
          className="rounded border border-primary px-3 py-1 text-sm text-primary hover:bg-primary/5 print:hidden"
          onClick={() => page.setSponsorRows([...rows, { name: "", amount: "" }], false)}
        >
          {ADD_SPONSOR}
        </button>
      </div>
      <table data-export-title="ผู้สนับสนุน" className="w-full text-sm">
        <thead>
          <tr className="border-b text-left text-gray-600">
            <th className="w-12 py-2">ลำดับ</th>
            <th className="py-2">ชื่อผู้สนับสนุน</th>
            <th className="w-40 py-2 text-right">จำนวนเงิน (บาท)</th>
            <th className="w-10 print:hidden">
              <span className="sr-only">จัดการ</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={4} className="py-4 text-center text-gray-500">
                ยังไม่มีผู้สนับสนุน — กด "{ADD_SPONSOR}"
              </td>
            </tr>
          ) : (
            rows.map((row, i) => (
              <tr key={i} className="border-b border-gray-100">
                <td className="py-1">{i + 1}</td>
                <td className="py-1 pr-2">
                  <input
                    className={`${FIELD} w-full print:hidden`}
                    value={row.name}
                    placeholder="เช่น บริษัท / ร้าน / ชื่อบุคคล"
                    aria-label={`ชื่อผู้สนับสนุน ${i + 1}`}
                    onChange={(e) => change(i, { ...row, name: e.target.value })}
                  />
                  {/* On paper the name is whole, over more lines when it is long. */}
                  <div className={`${FIELD} hidden print:block`}>{row.name}</div>
                </td>
                <td className="py-1">
                  <input
                    className={`${FIELD} w-full text-right`}
                    inputMode="numeric"
                    value={row.amount}
                    placeholder="0"
                    aria-label={`จำนวนเงินผู้สนับสนุน ${i + 1}`}
                    onChange={(e) => change(i, { ...row, amount: digitsOnly(e.target.value) })}
                  />
                </td>
                <RemoveCell label="ลบผู้สนับสนุน" onRemove={() => remove(i)} />
              </tr>
            ))
          )}
        </tbody>
        <tfoot>
          <tr className="font-bold">
            <td colSpan={2} className="py-2">
              รวมกองสนับสนุน
            </td>
            <td className="py-2 text-right">{formatBaht(pool)}</td>
            <td className="print:hidden" />
          </tr>
        </tfoot>
      </table>
    </section>
  );
}

function PoolSplitCard({ data, page }: SectionProps) {
  const { pool, allocated, remaining } = budgetTotals(data, data.athletes);
  const tone = remaining === 0 ? "text-green-700 bg-green-50" : remaining > 0 ? "text-amber-700 bg-amber-50" : "text-red-700 bg-red-50";
  return (
    <section className={CARD}>
      <h2 className="mb-1 text-lg font-bold text-gray-900">แบ่งเงินสนับสนุนให้แต่ละประเภท</h2>
      <p className="mb-3 text-xs text-gray-500">
        ยอดที่แบ่งให้ = ทุนสนับสนุนของประเภทนั้น เอาไปรวมกับค่าสมัครเป็นกองเงินของประเภท
      </p>
      <table data-export-title="แบ่งเงินสนับสนุน" className="w-full text-sm">
        <thead>
          <tr className="border-b text-left text-gray-600">
            <th className="py-2">ประเภท</th>
            <th className="w-40 py-2 text-right">จำนวนเงิน (บาท)</th>
            <th className="w-24 py-2 text-right">% ของกอง</th>
            <th className="w-28 print:hidden">
              <span className="sr-only">จัดการ</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {[...data.drafts].map(([category, draft]) => {
            const { share } = categoryMoney(draft, 0);
            return (
              <tr key={category} className="border-b border-gray-100">
                <td className="py-1">{category}</td>
                <td className="py-1">
                  <input
                    className={`${FIELD} w-full text-right`}
                    inputMode="numeric"
                    value={draft.sponsorAmount}
                    aria-label={`ทุนสนับสนุน ${category}`}
                    onChange={(e) => page.setDraft(category, { ...draft, sponsorAmount: digitsOnly(e.target.value) })}
                  />
                </td>
                <td className="py-1 text-right">{pool === 0 ? "-" : `${formatBaht((share / pool) * 100)}%`}</td>
                <td className="py-1 text-right print:hidden">
                  {remaining > 0 && (
                    <button
                      type="button"
                      className="text-xs text-primary hover:underline"
                      onClick={() => page.setDraft(category, { ...draft, sponsorAmount: String(share + remaining) })}
                    >
                      + ใส่ที่เหลือ
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
        <tfoot>
          <tr className="font-bold">
            <td className="py-2">จัดสรรแล้ว</td>
            <td className="py-2 text-right">{formatBaht(allocated)}</td>
            <td />
            <td className="print:hidden" />
          </tr>
          <tr className={`font-bold ${tone}`}>
            <td className="px-1 py-2">{remaining < 0 ? "แบ่งเกินกองสนับสนุน" : "ยังไม่ได้แบ่ง"}</td>
            <td className="py-2 text-right">{formatBaht(Math.abs(remaining))}</td>
            <td />
            <td className="print:hidden" />
          </tr>
        </tfoot>
      </table>
      {remaining < 0 && (
        <p className="mt-2 text-sm text-red-600">
          ยอดที่แบ่งให้ประเภทต่าง ๆ รวมกันมากกว่าเงินผู้สนับสนุน — ลดยอดที่แบ่ง หรือเพิ่มรายชื่อผู้สนับสนุนให้ครบ
        </p>
      )}
    </section>
  );
}
