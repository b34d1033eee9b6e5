// Pieces the budget and awards pages share: card and field styles, the error box, the save mark
// and the save button.

import { useSaveOnce } from "../widgets/useSaveOnce";

export const CARD = "rounded-lg bg-white p-5 shadow-sm break-inside-avoid";
/** A text field; its width is given where it is used. */
export const FIELD =
  "rounded border border-gray-300 px-2 py-1 text-sm focus:outline-none focus:ring-2 focus:ring-primary disabled:bg-gray-100";

export function ErrorBox({ text }: { text: string }) {
  return (
    <div role="alert" className="mb-4 rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700">
      {text}
    </div>
  );
}

/** The yellow notice shown instead of a page while no tournament is selected. */
export function NoTournamentNotice({ what }: { what: string }) {
  return (
    <p className="rounded border border-yellow-300 bg-yellow-50 px-4 py-3 text-yellow-800">
      กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อน{what} (แถบด้านบน → "จัดการ")
    </p>
  );
}

/**
 * The save mark beside a save button: what is unsaved in amber, else "✓ บันทึกแล้ว" in green
 * after a save.
 */
export function SaveState({ saved, unsaved }: { saved: boolean; unsaved: readonly string[] }) {
  if (unsaved.length > 0) {
    return <span className="text-sm text-amber-700">ยังไม่บันทึก: {unsaved.join(", ")}</span>;
  }
  return saved ? <span className="text-sm text-green-700">✓ บันทึกแล้ว</span> : null;
}

/**
 * "บันทึก", or "กำลังบันทึก..." while the page's save runs (`saving`); enabled while something is
 * unsaved. A press starts `onSave` once: the rest of a double click is dropped with it.
 */
export function SaveButton(props: { saving: boolean; disabled: boolean; onSave: () => Promise<void> }) {
  const { saving, disabled, onSave } = props;
  const once = useSaveOnce();
  return (
    <button
      type="button"
      className="rounded bg-primary px-4 py-2 text-sm font-medium text-white hover:bg-primary/90 disabled:cursor-not-allowed disabled:opacity-50"
      disabled={disabled || saving}
      onClick={() => once.run(onSave)}
    >
      {saving ? "กำลังบันทึก..." : "บันทึก"}
    </button>
  );
}

/** The last cell of an edited row, left out of print: "✕", which removes the row. */
export function RemoveCell({ label, onRemove }: { label: string; onRemove: () => void }) {
  return (
    <td className="py-1 text-center print:hidden">
      <button type="button" aria-label={label} className="text-red-500 hover:text-red-700" onClick={onRemove}>
        ✕
      </button>
    </td>
  );
}
