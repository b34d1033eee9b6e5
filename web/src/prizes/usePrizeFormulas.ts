import { useCallback, useEffect, useState } from "react";
import type { PrizeFormula } from "../domain/records";
import { EXPORT_CLOSE_TEXTS, withExtension } from "../export/export-texts";
import { errorText } from "../platform/error-text";
import { openDialog, saveDialog } from "../platform/platform";
import type { CloseWaitLine, CloseWaitTexts } from "../widgets/close-wait";
import { useCloseWait } from "../widgets/useCloseWait";
import { useSaveOnce } from "../widgets/useSaveOnce";
import { deletePrizeFormula, exportPrizeFormulaTemplate, importPrizeFormula, listPrizeFormulas } from "./api";
import {
  IMPORT_FAILED_PREFIX,
  deleteFormulaQuestion,
  formulaImportedText,
  templateSavedText,
} from "./formula-menu";

/** The line under the formula menu: green after a success, red after a failure. */
export interface FormulaMessage {
  ok: boolean;
  text: string;
}

export interface PrizeFormulas {
  formulas: PrizeFormula[];
  message: FormulaMessage | null;
  /** What the menu says about a close of the window while the template is being saved. */
  closeLine: CloseWaitLine;
  importFormula(): void;
  downloadTemplate(): void;
  deleteFormula(name: string): void;
}

const TEMPLATE_NAME = "แม่แบบสูตรรางวัล.xlsx";
// The template's saving is a kind of write of its own (the same texts as an export's, another
// object): its line shows at the template's control, not at an export menu on the same page.
const TEMPLATE_CLOSE_TEXTS: CloseWaitTexts = { ...EXPORT_CLOSE_TEXTS };

/**
 * The stored prize formulas, read once when the page opens and again after each import and
 * deletion, and the menu's actions on them, one at a time (its dialogs included). Failures show
 * in the formula message line.
 */
export function usePrizeFormulas(): PrizeFormulas {
  const [formulas, setFormulas] = useState<PrizeFormula[]>([]);
  const [message, setMessage] = useState<FormulaMessage | null>(null);

  /** Reads the list again; false when that failed (the failure is then the message). */
  const reload = useCallback(async () => {
    try {
      setFormulas(await listPrizeFormulas());
      return true;
    } catch (failure) {
      setMessage({ ok: false, text: errorText(failure) });
      return false;
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const { run } = useSaveOnce();
  const { line: closeLine, track } = useCloseWait(TEMPLATE_CLOSE_TEXTS);
  const importFormula = useCallback(async () => {
    const chosen = await openDialog({ multiple: false, filters: [{ name: "Excel", extensions: ["xlsx", "xls"] }] });
    if (typeof chosen !== "string") return;
    let formula: PrizeFormula;
    try {
      formula = await importPrizeFormula(chosen);
    } catch (failure) {
      setMessage({ ok: false, text: IMPORT_FAILED_PREFIX + errorText(failure) });
      return;
    }
    if (await reload()) setMessage({ ok: true, text: formulaImportedText(formula) });
  }, [reload]);

  const downloadTemplate = useCallback(async () => {
    const chosen = await saveDialog({ defaultPath: TEMPLATE_NAME, filters: [{ name: "Excel", extensions: ["xlsx"] }] });
    if (chosen === null) return;
    const path = withExtension(chosen, ".xlsx");
    try {
      await track(exportPrizeFormulaTemplate(path));
      setMessage({ ok: true, text: templateSavedText(path) });
    } catch (failure) {
      setMessage({ ok: false, text: errorText(failure) });
    }
  }, [track]);

  const deleteFormula = useCallback(
    async (name: string) => {
      if (!window.confirm(deleteFormulaQuestion(name))) return;
      try {
        await deletePrizeFormula(name);
      } catch (failure) {
        setMessage({ ok: false, text: errorText(failure) });
        return;
      }
      if (await reload()) setMessage(null);
    },
    [reload],
  );

  return {
    formulas,
    message,
    closeLine,
    importFormula: () => run(importFormula),
    downloadTemplate: () => run(downloadTemplate),
    deleteFormula: (name) => run(() => deleteFormula(name)),
  };
}
