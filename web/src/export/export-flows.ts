// The three ways a page leaves the program: a print (or PDF), an xlsx workbook and a CSV file.
// Each flow reads the page at the moment it runs and answers what the menu shows under it.
// A failed command rejects with its text; the menu turns that into its failure line.

import { printPage, saveDialog } from "../platform/platform";
import { exportCsv, exportXlsx } from "./api";
import { csvText } from "./csv-text";
import {
  NOTHING_TO_EXPORT,
  SAVED_PREFIX,
  documentName,
  fileNameOf,
  sheetTitleLines,
  withExtension,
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
}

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
  const { title, subtitle, extraSheets, tournament } = request;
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
    defaultPath: documentName(tournament, title, now) + ".xlsx",
    filters: [{ name: "Excel", extensions: ["xlsx"] }],
  });
  if (chosen === null) return null;
  const path = withExtension(chosen, ".xlsx");
  await exportXlsx(path, sheets);
  return { ok: true, text: SAVED_PREFIX + fileNameOf(path) };
}

/** The page's tables and extra sheets that have rows, as one CSV file the user chooses. */
export async function runCsvExport({ title, extraSheets, tournament }: ExportRequest): Promise<ExportOutcome> {
  const sheets = pageSheets(extraSheets).filter((sheet) => sheet.rows.length > 0);
  if (sheets.length === 0) return { ok: false, text: NOTHING_TO_EXPORT };

  const chosen = await saveDialog({
    defaultPath: documentName(tournament, title, new Date()) + ".csv",
    filters: [{ name: "CSV", extensions: ["csv"] }],
  });
  if (chosen === null) return null;
  const path = withExtension(chosen, ".csv");
  await exportCsv(path, csvText(sheets));
  return { ok: true, text: SAVED_PREFIX + fileNameOf(path) };
}

/**
 * Prints the page (the print dialog also saves it as PDF). While the dialog is up the document
 * title names the tournament, the title and the date, which the dialog proposes as file name.
 */
export async function runPrintExport({ title, tournament }: ExportRequest): Promise<ExportOutcome> {
  const previous = document.title;
  document.title = documentName(tournament, title);
  try {
    await printPage();
  } finally {
    document.title = previous;
  }
  return null;
}
