import { useCallback } from "react";
import { useTournaments } from "../tournaments/useTournaments";
import { runCsvExport, runExcelExport, runPrintExport } from "./export-flows";
import type { ExportOutcome } from "./export-texts";
import type { TableSheet } from "./table-collection";

export interface ExcelExportProps {
  title: string;
  subtitle?: string;
  extraSheets?: () => TableSheet[];
}

/** The Excel flow for the current tournament: resolves with the line to show, or null. */
export function useExcelExport({ title, subtitle, extraSheets }: ExcelExportProps): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(
    () => runExcelExport({ title, subtitle, extraSheets, tournament }),
    [title, subtitle, extraSheets, tournament],
  );
}

/** The CSV flow for the current tournament: resolves with the line to show, or null. */
export function useCsvExport({ title, extraSheets }: Omit<ExcelExportProps, "subtitle">): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(() => runCsvExport({ title, extraSheets, tournament }), [title, extraSheets, tournament]);
}

/** The print flow for the current tournament: resolves with null once the print dialog is done. */
export function usePrintExport({ title }: { title: string }): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(() => runPrintExport({ title, tournament }), [title, tournament]);
}
