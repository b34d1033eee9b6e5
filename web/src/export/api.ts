// The commands that write a page's tables to a file, and the one that reads a workbook back.

import type { ExportSheetArg, SheetRows } from "../platform/commands";
import { invoke } from "../platform/platform";

export const exportXlsx = (path: string, sheets: ExportSheetArg[]): Promise<null> =>
  invoke("export_xlsx", { path, sheets });
export const exportCsv = (path: string, content: string): Promise<null> => invoke("export_csv", { path, content });
export const readXlsxSheets = (path: string): Promise<SheetRows[]> => invoke("read_xlsx_sheets", { path });
