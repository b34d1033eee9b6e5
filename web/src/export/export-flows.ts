// The three ways a page leaves the program: a print (or PDF), an xlsx workbook and a CSV file.
// Each flow reads the page at the moment it runs and answers what the menu shows under it.
// A failed command rejects with its text; the menu turns that into its failure line.

import type { PageLayout } from "../paper/page-layout";
import { printOnPaper, type PrintPreparation, type TrackPrint } from "../paper/print";
import { saveDialog } from "../platform/platform";
import { exportCsv, exportXlsx } from "./api";
import { csvText } from "./csv-text";
import {
  NOTHING_TO_EXPORT,
  SAVED_PREFIX,
  documentName,
  documentTitle,
  fileBaseName,
  fileNameOf,
  sheetTitleLines,
  withExtension,
  type DocumentName,
  type ExportOutcome,
  type ExportTournament,
} from "./export-texts";
import { collectPageTables, type TableSheet } from "./table-collection";

export interface ExportRequest {
  /** What the page exports, e.g. its heading; starts the sheet titles and the file name. */
  title: string;
  subtitle?: string;
  /** Sheets that are not on screen, appended after the page's tables. */
  extraSheets?: () => TableSheet[];
  /** The current tournament, or null when there is none. */
  tournament: ExportTournament | null;
  /** Marks the save of the chosen file as under way, for a close of the window to wait for. */
  track?: <T>(write: Promise<T>) => Promise<T>;
}

const untracked = <T,>(write: Promise<T>) => write;

/** A sheet as `export_xlsx` takes it. */
interface ExportSheet {
  name: string;
  title: string[];
  headers: string[];
  rows: TableSheet["rows"];
}

function pageSheets(extraSheets?: () => TableSheet[]): TableSheet[] {
  return collectPageTables().concat(extraSheets?.() ?? []);
}

/** The page's tables and extra sheets as an xlsx workbook at a path the user chooses. */
export async function runExcelExport(request: ExportRequest): Promise<ExportOutcome> {
  const { title, subtitle, extraSheets, tournament, track = untracked } = request;
  const now = new Date();
  const sheets: ExportSheet[] = pageSheets(extraSheets)
    .filter((sheet) => sheet.rows.length > 0 || sheet.headers.length > 0)
    .map((sheet) => ({
      name: sheet.name,
      title: sheetTitleLines(title, sheet.name, tournament, subtitle, now),
      headers: sheet.headers,
      rows: sheet.rows,
    }));
  if (sheets.length === 0) return { ok: false, text: NOTHING_TO_EXPORT };

  const chosen = await saveDialog({
    defaultPath: fileBaseName(documentName(tournament, title, now), ".xlsx") + ".xlsx",
    filters: [{ name: "Excel", extensions: ["xlsx"] }],
  });
  if (chosen === null) return null;
  const path = withExtension(chosen, ".xlsx");
  await track(exportXlsx(path, sheets));
  return { ok: true, text: SAVED_PREFIX + fileNameOf(path) };
}

/** The page's tables and extra sheets that have rows, as one CSV file the user chooses. */
export async function runCsvExport({
  title,
  extraSheets,
  tournament,
  track = untracked,
}: ExportRequest): Promise<ExportOutcome> {
  const sheets = pageSheets(extraSheets).filter((sheet) => sheet.rows.length > 0);
  if (sheets.length === 0) return { ok: false, text: NOTHING_TO_EXPORT };

  const chosen = await saveDialog({
    defaultPath: fileBaseName(documentName(tournament, title, new Date()), ".csv") + ".csv",
    filters: [{ name: "CSV", extensions: ["csv"] }],
  });
  if (chosen === null) return null;
  const path = withExtension(chosen, ".csv");
  await track(exportCsv(path, csvText(sheets)));
  return { ok: true, text: SAVED_PREFIX + fileNameOf(path) };
}

/**
 * Prints the page (the print dialog also saves it as PDF) as the document `name`, on the paper
 * of `layout` (the general print page without one): the document title names it while the
 * dialog is up, and the dialog proposes a file name made from the same parts. `track` marks the
 * print as under way from the moment the shell has it, for a close of the window to wait for as
 * for an export: its PDF may be being written to a slow share. `prepare` draws what the page
 * prints besides its tables (printOnPaper).
 */
export function printDocument(
  name: DocumentName,
  layout: PageLayout | undefined,
  track: TrackPrint,
  prepare?: PrintPreparation,
): Promise<void> {
  return printOnPaper(documentTitle(name), fileBaseName(name, ".pdf"), layout, track, prepare);
}

/** Prints the page under the tournament's name, the title and the date. */
export async function runPrintExport({ title, tournament, track = untracked }: ExportRequest): Promise<ExportOutcome> {
  await printDocument(documentName(tournament, title), undefined, track);
  return null;
}
