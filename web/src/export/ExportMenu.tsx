import { useState } from "react";
import { errorText } from "../platform/error-text";
import { CloseWaitNote } from "../widgets/CloseWaitNote";
import { DropdownMenu } from "../widgets/DropdownMenu";
import { useCloseWait } from "../widgets/useCloseWait";
import { useSaveOnce } from "../widgets/useSaveOnce";
import {
  DEFAULT_FORMATS,
  EXPORT_CLOSE_TEXTS,
  EXPORT_FAILED_PREFIX,
  MENU_BUSY_LABEL,
  MENU_LABEL,
  exportFormats,
  type ExportFormat,
  type ExportOutcome,
} from "./export-texts";
import type { TableSheet } from "./table-collection";
import { useCsvExport, useExcelExport, usePrintExport } from "./useExportFlows";

export interface ExportMenuProps {
  /** What the page exports; starts the sheet titles, the file name and the print's title. */
  title: string;
  subtitle?: string;
  /** Sheets that are not on screen, appended after the page's tables. */
  extraSheets?: () => TableSheet[];
  /** The entries to offer; PDF and Excel when absent. They always show as PDF, Excel, CSV. */
  formats?: readonly ExportFormat[];
}

const BUTTON_CLASS =
  "rounded-md border border-primary px-3 py-1.5 text-sm font-medium text-primary hover:bg-primary/5 " +
  "disabled:cursor-not-allowed disabled:opacity-50";

/**
 * The page's Export menu: print or PDF, an xlsx workbook or a CSV file of the tables the page
 * shows. One flow runs at a time; its outcome stays under the button until the next choice. A
 * close of the window while the chosen file is being saved waits for the save, saying so.
 */
export function ExportMenu({ title, subtitle, extraSheets, formats = DEFAULT_FORMATS }: ExportMenuProps) {
  const { busy, run } = useSaveOnce();
  const [outcome, setOutcome] = useState<ExportOutcome>(null);
  const { line: closeLine, track } = useCloseWait(EXPORT_CLOSE_TEXTS);
  const flows: Record<ExportFormat, () => Promise<ExportOutcome>> = {
    pdf: usePrintExport({ title, track }),
    excel: useExcelExport({ title, subtitle, extraSheets, track }),
    csv: useCsvExport({ title, extraSheets, track }),
  };

  const choose = async (format: ExportFormat) => {
    setOutcome(null);
    try {
      setOutcome(await flows[format]());
    } catch (failure) {
      setOutcome({ ok: false, text: EXPORT_FAILED_PREFIX + errorText(failure) });
    }
  };

  const items = exportFormats
    .filter((entry) => formats.includes(entry.key))
    .map((entry) => ({
      key: entry.key,
      icon: entry.icon,
      label: entry.label,
      hint: entry.hint,
      onSelect: () => run(() => choose(entry.key)),
    }));

  return (
    <div className="flex flex-col items-end print:hidden">
      <DropdownMenu
        label={busy ? MENU_BUSY_LABEL : MENU_LABEL}
        items={items}
        disabled={busy}
        className={BUTTON_CLASS}
      />
      {outcome && (
        <p role="status" className={`mt-1 text-xs ${outcome.ok ? "text-green-700" : "text-red-600"}`}>
          {outcome.text}
        </p>
      )}
      <CloseWaitNote line={closeLine} className="mt-1 max-w-sm text-right text-xs leading-relaxed" />
    </div>
  );
}
