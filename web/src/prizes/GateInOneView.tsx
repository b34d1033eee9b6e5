import { uiConfig } from "../domain/config";
import { digitsOnly } from "../domain/number-input";
import type { AwardsEditing } from "./awards-editing";
import {
  defaultGateInOneEntry,
  gateSelectionLabel,
  hitsCovered,
  toggleGateCode,
  type GateInOneEntry,
} from "./gate-in-one";
import { amountText } from "../domain/money-text";
import { CARD, FIELD } from "./PageParts";
import { amountValue, sourceLabels, type PrizeSource } from "./prize-rows";

const ADD_LABEL = "+ เพิ่มรางวัล Gate in One";
const PILL = "rounded-full px-3 py-1 text-sm font-medium ring-1";

/** The Gate-in-One prizes of the selected category: which gates pay what for every hit. */
export function GateInOneView({ editing, date }: { editing: AwardsEditing; date: string }) {
  const { view, set } = editing;
  const { entries, hits, day, gateInOneFunding } = view;
  const setEntries = (next: GateInOneEntry[]) => set("gioDrafts", next);
  const update = (i: number, entry: GateInOneEntry) => setEntries(entries.map((e, j) => (j === i ? entry : e)));
  const remove = (i: number) => {
    if (!window.confirm(`ลบรางวัล Gate in One รายการที่ ${i + 1}?`)) return;
    setEntries(entries.filter((_, j) => j !== i));
  };

  return (
    <section className={CARD}>
      <div className="mb-4 flex flex-wrap items-start gap-3">
        <div className="mr-auto">
          <h2 className="text-lg font-bold text-gray-900">รางวัล Gate in One — {view.category}</h2>
          <p className="text-xs text-gray-500">
            ตีได้ 1 สโตรกที่เกทไหน ได้ทุกรางวัลที่เลือกเกทนั้นไว้ (ต่อครั้งที่ตีได้) — ชื่อผู้ได้รับขึ้นในแท็บผู้ได้รับรางวัลเอง
          </p>
        </div>
        {editing.saveState}
        {editing.saveButton}
        <button
          type="button"
          className="rounded border border-primary px-3 py-2 text-sm font-medium text-primary hover:bg-primary/5"
          onClick={() => setEntries([...entries, { ...defaultGateInOneEntry(), gates: [] }])}
        >
          {ADD_LABEL}
        </button>
      </div>

      {entries.length === 0 && (
        <p className="text-sm text-gray-500">ไม่มีรางวัล Gate in One — กด "{ADD_LABEL}" เพื่อกำหนดเกทและรางวัล</p>
      )}

      <div className="space-y-4">
        {entries.map((entry, i) => {
          const covered = hitsCovered(entry, hits);
          return (
            <div key={i} className="rounded border border-gray-200 p-4">
              <div className="mb-3 flex items-center justify-between">
                <h3 className="font-semibold text-gray-900">
                  รางวัลที่ {i + 1}{" "}
                  <span className="text-sm font-normal text-gray-500">{gateSelectionLabel(entry.gates)}</span>
                </h3>
                <button
                  type="button"
                  aria-label={`ลบรางวัล Gate in One รายการที่ ${i + 1}`}
                  className="text-sm text-red-600 hover:text-red-800"
                  onClick={() => remove(i)}
                >
                  ✕ ลบ
                </button>
              </div>
              <GateChooser entry={entry} onChange={(next) => update(i, next)} />
              <div className="mt-3 flex flex-wrap items-center gap-3 text-sm">
                <span className="font-medium text-gray-700">ประเภทรางวัล</span>
                {(["cash", "item"] as const).map((kind) => (
                  <label key={kind} className="flex items-center gap-1">
                    <input
                      type="radio"
                      name={`gio-kind-${i}`}
                      checked={entry.kind === kind}
                      onChange={() => update(i, { ...entry, kind })}
                    />
                    {kind === "cash" ? "💵 เงินสด" : "🎁 รางวัลอื่น ๆ"}
                  </label>
                ))}
              </div>
              <div className="mt-3 flex flex-wrap items-center gap-2 text-sm">
                {entry.kind === "cash" ? (
                  <>
                    <span>จำนวนเงิน</span>
                    <input
                      className={`${FIELD} w-28 text-right`}
                      inputMode="numeric"
                      placeholder="0"
                      aria-label="เงินรางวัล Gate in One ต่อครั้ง"
                      value={entry.amount}
                      onChange={(e) => update(i, { ...entry, amount: digitsOnly(e.target.value) })}
                    />
                    <span>บาท / ครั้ง จ่ายจาก</span>
                    <select
                      aria-label="จ่ายจาก"
                      className="rounded border border-gray-300 bg-white px-1 py-1"
                      value={entry.source}
                      onChange={(e) => update(i, { ...entry, source: e.target.value as PrizeSource })}
                    >
                      {(["budget", "reserve"] as const).map((source) => (
                        <option key={source} value={source}>
                          {sourceLabels[source]}
                        </option>
                      ))}
                    </select>
                  </>
                ) : (
                  <>
                    <span>รายละเอียดรางวัล</span>
                    <input
                      className={`${FIELD} w-72`}
                      aria-label="รายละเอียดรางวัล"
                      placeholder="เช่น ถ้วยรางวัล, ไม้วู้ดบอล 1 อัน"
                      value={entry.detail}
                      onChange={(e) => update(i, { ...entry, detail: e.target.value })}
                    />
                  </>
                )}
              </div>
              {date !== "" && (
                <p className="mt-2 text-sm text-gray-600">
                  วันแข่ง {date}: ตีได้ที่เกทของรางวัลนี้ {covered} ครั้ง
                  {entry.kind === "cash" && covered > 0 && ` = ${amountText(covered * amountValue(entry.amount))} บาท`}
                </p>
              )}
            </div>
          );
        })}
      </div>

      {day.cash > 0 && (
        <p className="mt-4 text-sm">
          เงินสด Gate in One วันนี้รวม <b>{amountText(day.cash)}</b> บาท
          {gateInOneFunding.budget > 0 && gateInOneFunding.reserve > 0
            ? ` (งบรางวัล ${amountText(gateInOneFunding.budget)} + เงินสำรอง ${amountText(gateInOneFunding.reserve)})`
            : gateInOneFunding.reserve > 0
              ? " จากเงินสำรอง"
              : " จากงบรางวัล"}
        </p>
      )}
    </section>
  );
}

/** The gates an entry pays at: every gate, none, or a choice per course. */
function GateChooser({ entry, onChange }: { entry: GateInOneEntry; onChange: (entry: GateInOneEntry) => void }) {
  const gates = entry.gates;
  const numbers = Array.from({ length: uiConfig.gates }, (_, i) => i + 1);
  return (
    <div className="text-sm">
      <div className="mb-2 flex flex-wrap items-center gap-2">
        <span className="font-medium text-gray-700">เกทที่ได้รางวัล</span>
        <button
          type="button"
          aria-pressed={gates === null}
          className={`${PILL} ${gates === null ? "bg-primary text-white ring-primary" : "bg-white text-gray-700 ring-gray-300"}`}
          onClick={() => onChange({ ...entry, gates: gates === null ? [] : null })}
        >
          {gates === null ? "✓ ทุกเกท" : "ทุกเกท"}
        </button>
        <button
          type="button"
          disabled={gates !== null && gates.length === 0}
          className={`${PILL} bg-white text-red-600 ring-red-300 disabled:opacity-40`}
          onClick={() => onChange({ ...entry, gates: [] })}
        >
          ✕ ล้างเกท
        </button>
      </div>
      {(["A", "B"] as const).map((course) => (
        <div key={course} className="mb-1 flex flex-wrap items-center gap-1">
          <span className="w-16 text-gray-600">คอร์ส {course}</span>
          {numbers.map((n) => {
            const code = `${course}${n}`;
            const pressed = gates === null || gates.includes(code);
            return (
              <button
                key={code}
                type="button"
                aria-pressed={pressed}
                className={`h-8 w-8 rounded text-xs font-semibold ring-1 ${
                  pressed ? "bg-orange-700 text-white ring-orange-700" : "bg-white text-gray-600 ring-gray-300"
                }`}
                onClick={() => onChange({ ...entry, gates: toggleGateCode(gates, code) })}
              >
                {/* Named by its code (A1) while it shows only the gate number. */}
                <span className="sr-only">{course}</span>
                {n}
              </button>
            );
          })}
        </div>
      ))}
      {gates !== null && gates.length === 0 && (
        <p className="text-amber-700">ยังไม่ได้เลือกเกท — กดเลขเกทที่ได้รางวัลนี้</p>
      )}
    </div>
  );
}
