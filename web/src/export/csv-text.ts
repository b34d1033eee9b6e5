import type { ExportCell, TableSheet } from "./table-collection";

/** One CSV field: empty for null, else the value's text, quoted when it holds `"`, `,`, CR or LF. */
export function csvField(value: ExportCell | undefined): string {
  if (value === null || value === undefined) return "";
  const text = String(value);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

const LINE_BREAK = "\r\n";

/**
 * The CSV text of the sheets: per sheet its header line (empty without headers) and one line per
 * row; with more than one sheet each block starts with the sheet's name, and one empty line
 * separates the blocks. Lines end with CR LF, the last one included.
 */
export function csvText(sheets: readonly TableSheet[]): string {
  const named = sheets.length > 1;
  const blocks = sheets.map((sheet) => {
    const lines = named ? [csvField(sheet.name)] : [];
    lines.push(sheet.headers.map(csvField).join(","));
    for (const row of sheet.rows) lines.push(row.map(csvField).join(","));
    return lines.join(LINE_BREAK);
  });
  return blocks.join(LINE_BREAK + LINE_BREAK) + LINE_BREAK;
}
