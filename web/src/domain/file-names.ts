// The file names the pages propose in a save dialog: made of parts that a file name can hold, and
// shortened between whole characters to what the file systems take.

/** The longest file name the file systems take, in bytes of UTF-8. */
export const FILE_NAME_BYTES = 255;

const ELLIPSIS = "…";
const utf8 = new TextEncoder();
// Whole characters as the reader sees them: a Thai letter keeps the marks above and below it.
const graphemes = new Intl.Segmenter("th", { granularity: "grapheme" });

export function byteLength(text: string): number {
  return utf8.encode(text).length;
}

/** The longest run of whole characters from the start of `text` that fits `bytes`. */
export function headWithin(text: string, bytes: number): string {
  let end = 0;
  let used = 0;
  for (const { segment } of graphemes.segment(text)) {
    used += byteLength(segment);
    if (used > bytes) break;
    end += segment.length;
  }
  return text.slice(0, end);
}

/**
 * `text` when it fits `bytes`; otherwise its longest start of whole characters that fits with "…"
 * behind it, which marks it shortened, or "" when not one character fits so.
 */
export function shortenedWithin(text: string, bytes: number): string {
  if (byteLength(text) <= bytes) return text;
  const head = headWithin(text, bytes - byteLength(ELLIPSIS)).trimEnd();
  return head === "" ? "" : head + ELLIPSIS;
}

/** A part as a file name can hold it: no control characters, no slashes, no blanks at its ends. */
export function fileNamePart(text: string | null | undefined): string {
  return (text ?? "")
    .replace(/[\u0000-\u001f\u007f]/g, "")
    .replace(/[/\\]/g, "-")
    .trim();
}
