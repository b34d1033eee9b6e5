import { useState } from "react";
import {
  MAX_DIVISIONS,
  confirmationText,
  currentLine,
  cutProblem,
  divisionCount,
  divisionsToSave,
  editingLine,
  initialCutTexts,
  resizeCuts,
} from "../domain/age-division-editor";
import { cutsFromAgeDivisions } from "../domain/age-divisions";
import { setAgeDivisions, uiConfig } from "../domain/config";
import { digitsOnly } from "../domain/number-input";
import { errorText } from "../platform/error-text";
import { useSaveOnce } from "../widgets/useSaveOnce";
import { saveAgeDivisions } from "./api";

export interface AgeDivisionEditorProps {
  /** Called after a successful save, so the page can render itself again. */
  onSaved: () => void;
}

const COUNT_OPTIONS = Array.from({ length: MAX_DIVISIONS }, (_, i) => i + 1);

/**
 * The system-wide age divisions, edited as cut ages between a chosen number of divisions.
 * A save is confirmed first and installs the stored list in this window's configuration.
 */
export function AgeDivisionEditor({ onSaved }: AgeDivisionEditorProps) {
  const currentCuts = cutsFromAgeDivisions(uiConfig.ageDivisions);
  const [editing, setEditing] = useState(false);
  const [cutTexts, setCutTexts] = useState(() => initialCutTexts(currentCuts));
  const [error, setError] = useState<string | null>(null);
  const saving = useSaveOnce();

  const count = divisionCount(cutTexts);
  const single = count === 1;
  const problem = cutProblem(cutTexts);

  const setCut = (index: number, typed: string) =>
    setCutTexts((texts) => texts.map((text, i) => (i === index ? digitsOnly(typed) : text)));

  const cancel = () => {
    setCutTexts(initialCutTexts(currentCuts));
    setEditing(false);
    setError(null);
  };

  const save = async () => {
    if (problem !== null) return;
    if (!window.confirm(confirmationText(cutTexts))) return;
    try {
      const saved = await saveAgeDivisions(divisionsToSave(cutTexts));
      setAgeDivisions(saved);
      setEditing(false);
      setError(null);
      onSaved();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  return (
    <div className="mb-4 rounded-lg bg-white p-4 shadow print:hidden">
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <span className="font-bold text-primary">รุ่นอายุ (ใช้ทั้งระบบ)</span>
        <label className="flex items-center gap-2">
          จำนวนช่วงอายุ
          <select
            value={count}
            disabled={!editing}
            onChange={(e) => setCutTexts((texts) => resizeCuts(texts, Number(e.target.value)))}
            className="rounded border border-gray-300 px-2 py-1 disabled:bg-gray-100"
          >
            {COUNT_OPTIONS.map((n) => (
              <option key={n} value={n}>
                {n === 1 ? "ไม่จำกัดอายุ" : `${n} รุ่น`}
              </option>
            ))}
          </select>
        </label>
        {!single && (
          <span className="flex items-center gap-2">
            แบ่งรุ่นอายุที่
            {cutTexts.map((text, i) => (
              <input
                key={i}
                type="text"
                inputMode="numeric"
                aria-label={`อายุที่แบ่งตัวที่ ${i + 1}`}
                value={text}
                disabled={!editing}
                onChange={(e) => setCut(i, e.target.value)}
                className="w-14 rounded border border-gray-300 px-2 py-1 text-center disabled:bg-gray-100"
              />
            ))}
            ปี
          </span>
        )}
        {editing ? (
          <>
            <button
              type="button"
              onClick={cancel}
              className="rounded border border-gray-300 px-3 py-1 hover:bg-gray-100"
            >
              ยกเลิก
            </button>
            <button
              type="button"
              onClick={() => saving.run(save)}
              disabled={saving.busy || problem !== null}
              className="rounded bg-primary px-3 py-1 text-white disabled:opacity-50"
            >
              บันทึก
            </button>
          </>
        ) : (
          <button
            type="button"
            onClick={() => setEditing(true)}
            className="rounded border border-primary px-3 py-1 text-primary hover:bg-gray-100"
          >
            แก้ไข
          </button>
        )}
      </div>
      <p className="mt-2 text-xs text-gray-500">
        {editing ? editingLine(cutTexts) : currentLine(uiConfig.ageDivisions, currentCuts)}
      </p>
      {error !== null && <p className="mt-2 text-sm text-red-600">{error}</p>}
    </div>
  );
}
