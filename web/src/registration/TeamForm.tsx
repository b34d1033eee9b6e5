import { useId, type RefObject } from "react";
import type { RegistrationMode } from "../domain/config";
import type { Athlete } from "../domain/records";
import { AthletePicker } from "./AthletePicker";
import { FormCard, INPUT_CLASS } from "./FormCard";
import {
  addSlot,
  chooseInSlot,
  memberRange,
  removeSlot,
  slotCandidates,
  slotCount,
  type TeamFormState,
} from "./team-form";

export interface TeamFormProps {
  form: TeamFormState;
  onChange: (form: TeamFormState) => void;
  type: string;
  mode: RegistrationMode;
  shortLabel: string;
  /** The automatic name of a pair left unnamed; null for a type that is not a pair. */
  automaticName: string | null;
  athletes: readonly Athlete[];
  /** Members of the type's other teams: not offered in any slot. */
  taken: ReadonlySet<string>;
  canSave: boolean;
  onSubmit: () => Promise<void>;
  onCancel: () => void;
  formRef?: RefObject<HTMLFormElement>;
}

/** Forms a team or pair of the selected type from registered athletes, one picker per slot. */
export function TeamForm(props: TeamFormProps) {
  const { form, onChange, type, mode, shortLabel, automaticName, athletes, taken, canSave, onSubmit, onCancel, formRef } =
    props;
  const nameId = useId();
  const editing = form.id !== null;
  const count = slotCount(form.slots, mode);
  const shown = Array.from({ length: count }, (_, i) => form.slots[i] ?? "");

  return (
    <FormCard
      editing={editing}
      editingText={`กำลังแก้ไข "${form.name}"`}
      submitLabel={`บันทึก${shortLabel}`}
      canSave={canSave}
      onSubmit={onSubmit}
      onCancel={onCancel}
      formRef={formRef}
    >
      <div className="text-sm">
        <label htmlFor={nameId} className="mb-1 block font-medium text-gray-700">
          ชื่อ{shortLabel}
        </label>
        <input
          id={nameId}
          type="text"
          value={form.name}
          placeholder={automaticName !== null ? `เว้นว่าง = ${automaticName} (รันเลขให้เอง)` : "เช่น ทีมมุกดาหาร 1"}
          onChange={(e) => onChange({ ...form, name: e.target.value })}
          className={INPUT_CLASS}
        />
      </div>
      <div className="mt-4 text-sm">
        <div className="mb-2 font-medium text-gray-700">
          สมาชิก <span className="font-normal text-gray-500">({memberRange(mode)} คน)</span>
        </div>
        <ol className="space-y-2">
          {shown.map((id, i) => (
            <li key={i} className="flex items-center gap-2">
              <span className="w-6 text-right text-gray-500">{i + 1}.</span>
              <AthletePicker
                athletes={slotCandidates(athletes, shown, i, taken)}
                value={id}
                onChange={(chosen) => onChange({ ...form, slots: chooseInSlot(form.slots, i, chosen) })}
                placeholder="พิมพ์ชื่อเพื่อค้นหานักกีฬาที่ลงทะเบียนแล้ว..."
                label={`สมาชิกคนที่ ${i + 1}`}
              />
              {count > mode.minMembers && (
                <button
                  type="button"
                  onClick={() => onChange({ ...form, slots: removeSlot(form.slots, i, count) })}
                  className="text-xs text-red-600 hover:underline"
                >
                  เอาออก
                </button>
              )}
            </li>
          ))}
        </ol>
        {count < mode.maxMembers && (
          <button
            type="button"
            onClick={() => onChange({ ...form, slots: addSlot(form.slots, count) })}
            className="ml-8 mt-2 text-sm font-medium text-primary hover:underline"
          >
            + เพิ่มสมาชิก
          </button>
        )}
        <p className="mt-3 text-xs text-gray-500">
          เลือกจากคนที่ลงทะเบียนไว้แล้ว — ถ้ายังไม่มีชื่อ ไปลงทะเบียนที่แท็บ "แบบเดี่ยว" ก่อน ระบบจะเพิ่มประเภท "{type}"
          ให้สมาชิกทุกคนอัตโนมัติ
        </p>
      </div>
    </FormCard>
  );
}
