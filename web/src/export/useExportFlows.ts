import { useCallback } from "react";
import type { PageLayout } from "../paper/page-layout";
import type { PrintPreparation } from "../paper/print";
import { useTournaments } from "../tournaments/useTournaments";
import { useWriteTracking } from "../widgets/useCloseWait";
import { printDocument, runCsvExport, runExcelExport, runPrintExport } from "./export-flows";
import { EXPORT_CLOSE_TEXTS, type DocumentName, type ExportOutcome } from "./export-texts";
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

/**
 * The print flow for the current tournament: resolves with null once the page has been printed,
 * or written to the file chosen in the print dialog.
 */
export function usePrintExport({
  title,
  track,
}: Pick<ExcelExportProps, "title" | "track">): () => Promise<ExportOutcome> {
  const tournament = useTournaments().current;
  return useCallback(() => runPrintExport({ title, tournament, track }), [title, tournament, track]);
}

/**
 * Prints the page as the document `name` on the paper of `layout` (printDocument), for a page's
 * own print buttons: a close of the window waits for the print, its PDF written whole, and says
 * so where the page's Export menu stands (else above the page), as for the menu's own entries.
 * `prepare` draws what the page prints besides its tables.
 */
export function usePrintDocument(): (
  name: DocumentName,
  layout?: PageLayout,
  prepare?: PrintPreparation,
) => Promise<void> {
  const track = useWriteTracking(EXPORT_CLOSE_TEXTS);
  return useCallback(
    (name: DocumentName, layout?: PageLayout, prepare?: PrintPreparation) => printDocument(name, layout, track, prepare),
    [track],
  );
}
