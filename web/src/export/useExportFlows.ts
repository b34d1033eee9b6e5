import { useCallback } from "react";
import { useTournaments } from "../tournaments/useTournaments";
import { runCsvExport, runExcelExport, runPrintExport } from "./export-flows";
import type { ExportOutcome } from "./export-texts";
import type { TableSheet } from "./table-collection";

export interface ExcelExportProps {
  title: string;
  subtitle?: string;
  extraSheets?: () => TableSheet[];
  /** Marks the save of the chosen file as under way (ExportRequest.track). */
  track?: <T>(write: Promise<T>) => Promise<T>;
}

/** The Excel flow for the current tournament: resolves with the line to show, or null. */
export function useExcelExport({ title, subtitle, extraSheets, track }: ExcelExportProps): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(
    () => runExcelExport({ title, subtitle, extraSheets, tournament, track }),
    [title, subtitle, extraSheets, tournament, track],
  );
}

/** The CSV flow for the current tournament: resolves with the line to show, or null. */
export function useCsvExport({
  title,
  extraSheets,
  track,
}: Omit<ExcelExportProps, "subtitle">): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(
    () => runCsvExport({ title, extraSheets, tournament, track }),
    [title, extraSheets, tournament, track],
  );
}

/** The print flow for the current tournament: resolves with null once the print dialog is done. */
export function usePrintExport({ title }: { title: string }): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(() => runPrintExport({ title, tournament }), [title, tournament]);
}
