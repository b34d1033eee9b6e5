// The commands that write a page's tables to a file.

import type { ExportSheetArg } from "../app/commands";
import { invoke } from "../app/platform";

export const exportXlsx = (path: string, sheets: ExportSheetArg[]): Promise<null> =>
  invoke("export_xlsx", { path, sheets });
export const exportCsv = (path: string, content: string): Promise<null> => invoke("export_csv", { path, content });
