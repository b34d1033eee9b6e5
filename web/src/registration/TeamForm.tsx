import { useId, type FormEvent } from "react";
import type { RegistrationMode } from "../domain/config";
import type { Athlete } from "../domain/records";
import { AthletePicker } from "./AthletePicker";
import { INPUT_CLASS } from "./AthleteForm";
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
  onSubmit: () => void;
  onCancel: () => void;
}

/** Forms a team or pair of the selected type from registered athletes, one picker per slot. */
export function TeamForm(props: TeamFormProps) {
  const { form, onChange, type, mode, shortLabel, automaticName, athletes, taken, canSave, onSubmit, onCancel } = props;
  const nameId = useId();
  const editing = form.id !== null;
  const count = slotCount(form.slots, mode);
  const shown = Array.from({ length: count }, (_, i) => form.slots[i] ?? "");
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onSubmit();
  };

  return (
    <form
      onSubmit={submit}
      className={`mb-6 max-w-3xl rounded-lg bg-white p-6 shadow print:hidden${editing ? " ring-2 ring-amber-400" : ""}`}
    >
      {editing && (
        <div className="-mx-6 -mt-6 mb-4 flex items-center justify-between rounded-t-lg bg-amber-50 px-6 py-2 text-sm text-amber-800">
          <span>กำลังแก้ไข "{form.name}"</span>
          <button type="button" onClick={onCancel} className="font-medium underline hover:text-amber-900">
            ยกเลิก
          </button>
        </div>
      )}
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
      <div className="mt-5 flex gap-3">
        <button
          type="submit"
          disabled={!canSave}
          className="rounded bg-primary px-5 py-2 text-sm font-medium text-white hover:bg-secondary disabled:cursor-not-allowed disabled:opacity-50"
        >
          {editing ? "บันทึกการแก้ไข" : `บันทึก${shortLabel}`}
        </button>
        {editing && (
          <button
            type="button"
            onClick={onCancel}
            className="rounded border border-gray-300 px-5 py-2 text-sm text-gray-700 hover:bg-gray-50"
          >
            ยกเลิก
          </button>
        )}
      </div>
    </form>
  );
}
