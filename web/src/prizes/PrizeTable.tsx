import { useState } from "react";
import { digitsOnly } from "../domain/number-input";
import { winnerGroupLabel } from "./award-categories";
import type { CategoryView } from "./awards-view";
import { amountText } from "../domain/money-text";
import { FIELD, RemoveCell } from "./PageParts";
import { amountValue, parsePrizeLink, prizeSheetLabel, sourceLabels, type PrizeEditRow, type PrizeSource } from "./prize-rows";
import {
  deletePrizeQuestion,
  linkTargetLabel,
  moveSheetToGroup,
  setSheetSource,
  withLinkGroup,
  withLinkPlace,
} from "./prize-sheets";
import { linkedWinner } from "./winner-rows";

const SOURCES: PrizeSource[] = ["budget", "reserve"];
const SELECT = "rounded border border-gray-300 bg-white px-1 py-1 text-sm";

/** The prize rows of the active sheet, edited in place. */
export function PrizeTable({ view, setRows }: { view: CategoryView; setRows: (rows: PrizeEditRow[]) => void }) {
  const { rows, activeSheet, severalSheets, targets, pot, category } = view;
  const groups = pot.groups;
  const onSheet = rows.map((row, index) => ({ row, index })).filter(({ row }) => row.sheet === activeSheet);
  const label = prizeSheetLabel(activeSheet);
  const update = (index: number, row: PrizeEditRow) => setRows(rows.map((r, i) => (i === index ? row : r)));
  const remove = (index: number) => {
    const question = deletePrizeQuestion(rows[index]);
    if (question !== null && !window.confirm(question)) return;
    setRows(rows.filter((_, i) => i !== index));
  };
  const sheetSum = onSheet.reduce((sum, { row }) => sum + amountValue(row.amount), 0);
  const allSum = rows.reduce((sum, row) => sum + amountValue(row.amount), 0);
  const anyLinked = onSheet.some(({ row }) => parsePrizeLink(row.link));

  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="border-b text-left text-gray-600">
          <th className="w-12 py-2">ลำดับ</th>
          <th className="py-2">ชื่อรางวัล</th>
          <th className="py-2">
            ผู้ได้รับ
            {anyLinked && targets.length > 1 && (
              <select
                className={`${SELECT} ml-2 font-normal`}
                title="เปลี่ยนกองอันดับของทุกรางวัลในแผ่นนี้ทีเดียว"
                aria-label="เปลี่ยนกองอันดับของทุกรางวัลในแผ่นนี้ทีเดียว"
                value=""
                onChange={(e) => e.target.value && setRows(moveSheetToGroup(rows, activeSheet, e.target.value))}
              >
                <option value="">เปลี่ยนทั้งแผ่น…</option>
                {targets.map((key) => (
                  <option key={key} value={key}>
                    อันดับ {winnerGroupLabel(key, groups)}
                  </option>
                ))}
              </select>
            )}
          </th>
          <th className="py-2">
            จ่ายจาก
            {onSheet.length > 1 && (
              <select
                className={`${SELECT} ml-2 font-normal`}
                title="เปลี่ยนแหล่งเงินของทุกรางวัลในแผ่นนี้ทีเดียว"
                aria-label="เปลี่ยนแหล่งเงินของทุกรางวัลในแผ่นนี้ทีเดียว"
                value=""
                onChange={(e) =>
                  e.target.value && setRows(setSheetSource(rows, activeSheet, e.target.value as PrizeSource))
                }
              >
                <option value="">ทั้งแผ่น…</option>
                {SOURCES.map((source) => (
                  <option key={source} value={source}>
                    {sourceLabels[source]}
                  </option>
                ))}
              </select>
            )}
          </th>
          <th className="w-36 py-2 text-right">จำนวนเงิน (บาท)</th>
          <th className="w-8 print:hidden">
              <span className="sr-only">จัดการ</span>
            </th>
        </tr>
      </thead>
      <tbody>
        {onSheet.length === 0 ? (
          <tr>
            <td colSpan={6} className="py-4 text-center text-gray-500">
              ยังไม่มีรายการรางวัล{severalSheets && "ในแผ่นนี้"} — กด "+ เพิ่มรางวัล" หรือ "สร้างจากสูตร"
            </td>
          </tr>
        ) : (
          onSheet.map(({ row, index }, position) => {
            const link = parsePrizeLink(row.link);
            const funding = view.rowFunding[index];
            const options = link && !targets.includes(link.group) ? [...targets, link.group] : targets;
            return (
              <tr key={index} className="border-b border-gray-100 align-top">
                <td className="py-2">{position + 1}</td>
                <td className="py-1 pr-2">
                  <input
                    className={`${FIELD} w-full`}
                    value={row.name}
                    placeholder="เช่น ชนะเลิศ, Gate in One, ถ้วยรางวัล"
                    aria-label={`ชื่อรางวัล ${position + 1}`}
                    onChange={(e) => update(index, { ...row, name: e.target.value })}
                  />
                </td>
                <td className="py-1 pr-2">
                  <div className="flex flex-wrap items-center gap-1">
                    <select
                      className={SELECT}
                      aria-label={`ผู้ได้รับ ${position + 1}`}
                      value={link?.group ?? ""}
                      onChange={(e) => update(index, withLinkGroup(row, e.target.value))}
                    >
                      <option value="">พิมพ์ชื่อเอง</option>
                      {options.map((key) => (
                        <option key={key} value={key}>
                          {linkTargetLabel(key, groups, options)}
                        </option>
                      ))}
                    </select>
                    {link ? (
                      <>
                        <span>ที่</span>
                        <PlaceField row={row} onChange={(next) => update(index, next)} label={`อันดับที่ ${position + 1}`} />
                        <WinnerName view={view} row={row} />
                      </>
                    ) : (
                      <input
                        className={`${FIELD} w-40 flex-1`}
                        value={row.recipient}
                        placeholder="ชื่อผู้ได้รับ"
                        aria-label={`ชื่อผู้ได้รับ ${position + 1}`}
                        onChange={(e) => update(index, { ...row, recipient: e.target.value })}
                      />
                    )}
                  </div>
                </td>
                <td className="py-1 pr-2">
                  <select
                    className={SELECT}
                    aria-label={`จ่ายจาก ${position + 1}`}
                    value={row.source}
                    onChange={(e) => update(index, { ...row, source: e.target.value as PrizeSource })}
                  >
                    {SOURCES.map((source) => (
                      <option key={source} value={source}>
                        {sourceLabels[source]}
                      </option>
                    ))}
                  </select>
                </td>
                <td className="py-1 text-right">
                  <input
                    className={`${FIELD} w-full text-right`}
                    inputMode="numeric"
                    value={row.amount}
                    placeholder="0"
                    aria-label={`จำนวนเงิน ${position + 1}`}
                    onChange={(e) => update(index, { ...row, amount: digitsOnly(e.target.value) })}
                  />
                  {row.source === "budget" && funding && funding.fromReserve > 0 && (
                    <div className="mt-0.5 text-xs text-amber-700">
                      งบรางวัล {amountText(funding.fromBudget)} + สำรอง {amountText(funding.fromReserve)}
                    </div>
                  )}
                </td>
                <RemoveCell label="ลบรางวัล" onRemove={() => remove(index)} />
              </tr>
            );
          })
        )}
      </tbody>
      {onSheet.length > 0 && (
        <tfoot>
          <tr className="font-bold">
            <td colSpan={4} className="py-2 text-right">
              {severalSheets ? `รวมแผ่น ${label}` : "รวมรายการรางวัล"}
            </td>
            <td className="py-2 text-right">{amountText(sheetSum)}</td>
            <td className="print:hidden" />
          </tr>
          {severalSheets && (
            <tr className="text-gray-600 print:hidden">
              <td colSpan={4} className="py-1 text-right">
                รวมทุกแผ่น ({view.sheets.length} แผ่น — ใช้งบรางวัล/เงินสำรองของ {category} ร่วมกัน)
              </td>
              <td className="py-1 text-right">{amountText(allSum)}</td>
              <td />
            </tr>
          )}
        </tfoot>
      )}
    </table>
  );
}

/** The place of a linked row; what is typed stays while the field has focus. */
function PlaceField({ row, onChange, label }: { row: PrizeEditRow; onChange: (row: PrizeEditRow) => void; label: string }) {
  const [typing, setTyping] = useState<string | null>(null);
  const place = parsePrizeLink(row.link)?.rank ?? 1;
  return (
    <input
      className={`${FIELD} w-12 text-center`}
      inputMode="numeric"
      aria-label={label}
      value={typing ?? String(place)}
      onFocus={() => setTyping(String(place))}
      onBlur={() => setTyping(null)}
      onChange={(e) => {
        const text = digitsOnly(e.target.value);
        setTyping(text);
        onChange(withLinkPlace(row, text));
      }}
    />
  );
}

function WinnerName({ view, row }: { view: CategoryView; row: PrizeEditRow }) {
  const winner = linkedWinner(row, view.ranking);
  if (winner) return <span className="text-gray-800">{winner.athlete.name}</span>;
  return (
    <span className="text-gray-500">{view.scored ? "ยังไม่มีผลของอันดับนี้" : "ประเภทนี้ยังไม่มีใบคะแนน"}</span>
  );
}
