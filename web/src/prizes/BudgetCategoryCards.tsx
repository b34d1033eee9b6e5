import { useState } from "react";
import { Link } from "react-router-dom";
import { uiConfig } from "../domain/config";
import { hasMatchType, scoringKindOf } from "../domain/match-types";
import { amountText } from "../domain/money-text";
import { decimalOnly, digitsOnly } from "../domain/number-input";
import { CARD, FIELD } from "./PageParts";
import {
  bahtFromPercent,
  budgetTotals,
  categoryMoney,
  formatBaht,
  percentFromBaht,
  percentSum,
  personsIn,
  type BudgetDraft,
} from "./budget-page";
import type { BudgetData } from "./useBudgetData";

interface CardProps {
  data: BudgetData;
  category: string;
}

interface EditProps extends CardProps {
  setDraft(category: string, draft: BudgetDraft): void;
}

const LABEL = "mb-1 block text-sm font-medium text-gray-700";
const READ_ONLY = "rounded border border-gray-200 bg-gray-50 px-2 py-1 text-sm";

/** How the category's persons split: men and women, or the teams or pairs made of them. */
function personsNote({ data, category }: CardProps, persons: number): string {
  if (uiConfig.awardsGenderSplitMatchTypes.includes(category)) {
    const men = data.athletes.filter((a) => a.sex === "male" && hasMatchType(a, category)).length;
    return ` — ชาย ${men} / หญิง ${persons - men}`;
  }
  const teams = data.teams.filter((team) => team.matchType === category).length;
  const kind = scoringKindOf(category).kind;
  if (kind === "team") return ` — จัดแล้ว ${teams} ทีม`;
  if (kind === "pair") return ` — จัดแล้ว ${teams} คู่`;
  return "";
}

/** The category's sponsor share, its fee and the persons registered in it. */
export function CategoryCards({ data, category, setDraft }: EditProps) {
  const draft = data.drafts.get(category)!;
  const persons = personsIn(data.athletes, category);
  const { share } = categoryMoney(draft, persons);
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
      <div className={CARD}>
        <span className={LABEL}>
          ทุนสนับสนุน (บาท) <span className="text-gray-500">— {category}</span>
        </span>
        <div className={READ_ONLY}>{formatBaht(share)}</div>
        <p className="mt-1 text-xs text-gray-500">แบ่งมาจากกองสนับสนุน — แก้ที่ตาราง "แบ่งเงินสนับสนุน" ด้านบน</p>
      </div>
      <label className={CARD}>
        <span className={LABEL}>
          ค่าสมัครต่อคน (บาท) <span className="text-gray-500">— {category}</span>
        </span>
        <input
          className={`${FIELD} w-full`}
          inputMode="numeric"
          value={draft.feePerPerson}
          onChange={(e) => setDraft(category, { ...draft, feePerPerson: digitsOnly(e.target.value) })}
        />
      </label>
      <div className={CARD}>
        <span className={LABEL}>
          จำนวนคนที่ลง {category} <span className="text-gray-500">(อัตโนมัติ)</span>
        </span>
        <div className={READ_ONLY}>{amountText(persons)} คน</div>
        <p className="mt-1 text-xs text-gray-500">
          นับจากคนที่ติ๊ก "{category}" ในหน้า{" "}
          <Link to="/register" className="text-primary underline">
            ลงทะเบียน
          </Link>
          {personsNote({ data, category }, persons)}
        </p>
      </div>
    </div>
  );
}

/** The category's money: its sponsor share and fees, and every category's money beside it. */
export function PotCard({ data, category }: CardProps) {
  const { persons, share, fee, money } = categoryMoney(data.drafts.get(category), personsIn(data.athletes, category));
  const { wholeEvent } = budgetTotals(data, data.athletes);
  const box = "rounded bg-gray-50 p-3";
  return (
    <section className={CARD}>
      <h2 className="mb-3 text-lg font-bold text-gray-900">กองเงิน {category}</h2>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
        <div className={box}>
          <div className="text-xs text-gray-500">ทุนสนับสนุน</div>
          <div className="text-lg font-semibold">{formatBaht(share)}</div>
        </div>
        <div className={box}>
          <div className="text-xs text-gray-500">
            ค่าสมัคร {formatBaht(fee)} × {persons} คน
          </div>
          <div className="text-lg font-semibold">{formatBaht(fee * persons)}</div>
        </div>
        <div className={box}>
          <div className="text-xs text-gray-500">รวมเงินของประเภท {category}</div>
          <div className="text-2xl font-bold text-green-700">{formatBaht(money)}</div>
        </div>
      </div>
      <div className="mt-3 flex flex-wrap items-center gap-2 text-sm">
        <span className="text-gray-600">รวมทุกประเภททั้งงาน</span>
        <b>{formatBaht(wholeEvent)} บาท</b>
        {[...data.drafts].map(([other, draft]) => (
          <span key={other} className="rounded-full bg-gray-100 px-2 py-0.5 text-xs text-gray-700">
            {other} {formatBaht(categoryMoney(draft, personsIn(data.athletes, other)).money)}
          </span>
        ))}
      </div>
    </section>
  );
}

/** The split of the category's money into its buckets, by percentage or by baht. */
export function SplitCard({ data, category, setDraft }: EditProps) {
  // The baht typed into a bucket's box, kept while the box has focus.
  const [typing, setTyping] = useState<{ key: string; text: string } | null>(null);
  const draft = data.drafts.get(category)!;
  const buckets = data.configurations.get(category)?.buckets ?? [];
  const { money } = categoryMoney(draft, personsIn(data.athletes, category));
  const { sum, complete } = percentSum(draft);
  const setPercent = (i: number, text: string) =>
    setDraft(category, { ...draft, bucketPercents: draft.bucketPercents.map((t, j) => (j === i ? text : t)) });
  return (
    <section className={CARD}>
      <div className="mb-3 flex items-center justify-between">
        <h2 className="text-lg font-bold text-gray-900">การแบ่งเงิน — {category}</h2>
        <span className={`text-sm font-semibold ${complete ? "text-green-700" : "text-red-600"}`}>
          รวม {sum}% {!complete && "(ต้องรวมให้ได้ 100%)"}
        </span>
      </div>
      <div className="space-y-2">
        {buckets.map((bucket, i) => {
          const key = `${category}\u0000${i}`;
          const percent = draft.bucketPercents[i] ?? "";
          return (
            <div key={key} className="flex flex-wrap items-center gap-2 text-sm">
              <span className="w-48 font-medium text-gray-800">{bucket.label}</span>
              <input
                className={`${FIELD} w-24 text-right`}
                inputMode="decimal"
                value={percent}
                aria-label={`% ${bucket.label}`}
                onChange={(e) => setPercent(i, decimalOnly(e.target.value))}
              />
              <span>%</span>
              <input
                className={`${FIELD} w-32 text-right`}
                inputMode="decimal"
                disabled={money <= 0}
                title={money <= 0 ? "ยังไม่มีเงินในกองของประเภทนี้ — กรอกทุนสนับสนุน/ค่าสมัครก่อน" : undefined}
                value={typing?.key === key ? typing.text : bahtFromPercent(percent, money)}
                aria-label={`บาท ${bucket.label}`}
                onFocus={(e) => setTyping({ key, text: e.target.value })}
                onBlur={() => setTyping(null)}
                onChange={(e) => {
                  const text = decimalOnly(e.target.value);
                  setTyping({ key, text });
                  setPercent(i, percentFromBaht(text, money));
                }}
              />
              <span>บาท</span>
            </div>
          );
        })}
      </div>
      <p className="mt-4 text-xs text-gray-500">
        เงินรางวัลรายอันดับของแต่ละประเภทคำนวณให้อัตโนมัติในหน้า{" "}
        <Link to="/awards" className="text-primary underline">
          รางวัล
        </Link>
      </p>
    </section>
  );
}
