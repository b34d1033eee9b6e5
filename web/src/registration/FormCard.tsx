import type { FormEvent, ReactNode, RefObject } from "react";
import { useSaveOnce } from "../widgets/useSaveOnce";

export const INPUT_CLASS =
  "w-full rounded border border-gray-300 bg-white px-3 py-2 text-sm focus:outline-none focus:ring-2 focus:ring-primary";

export interface FormCardProps {
  /** True while the form holds a record being edited: the card is ringed and can be cancelled. */
  editing: boolean;
  /** The banner text while editing. */
  editingText: string;
  /** The submit button's text when not editing. */
  submitLabel: string;
  canSave: boolean;
  /** The save; a press while it runs, and the rest of the press that started it, do nothing. */
  onSubmit: () => Promise<void>;
  onCancel: () => void;
  formRef?: RefObject<HTMLFormElement>;
  children: ReactNode;
}

/**
 * The card of a registration form: the editing banner, the fields, then save (and cancel while
 * editing). The save runs once per press, by the button or by Enter.
 */
export function FormCard(props: FormCardProps) {
  const { editing, editingText, submitLabel, canSave, onSubmit, onCancel, formRef, children } = props;
  const saving = useSaveOnce();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    saving.run(onSubmit);
  };

  return (
    <form
      ref={formRef}
      onSubmit={submit}
      className={`mb-6 max-w-3xl rounded-lg bg-white p-6 shadow print:hidden${editing ? " ring-2 ring-amber-400" : ""}`}
    >
      {editing && (
        <div className="-mx-6 -mt-6 mb-4 flex items-center justify-between rounded-t-lg bg-amber-50 px-6 py-2 text-sm text-amber-800">
          <span>{editingText}</span>
          <button type="button" onClick={onCancel} className="font-medium underline hover:text-amber-900">
            ยกเลิก
          </button>
        </div>
      )}
      {children}
      <div className="mt-5 flex gap-3">
        <button
          type="submit"
          disabled={!canSave}
          aria-busy={saving.busy}
          className="rounded bg-primary px-5 py-2 text-sm font-medium text-white hover:bg-secondary aria-busy:cursor-wait disabled:cursor-not-allowed disabled:opacity-50"
        >
          {editing ? "บันทึกการแก้ไข" : submitLabel}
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
