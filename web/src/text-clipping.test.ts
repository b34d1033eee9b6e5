import { readFileSync, readdirSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

// Thai marks stacked above an upper vowel reach above the line box of their text, so a line cut
// with an ellipsis clips across only (`truncate-x` of index.css). The utilities that also clip
// from above and below cut the marks off and are not used.
const CLIPPING_CLASSES = /(?<![\w-])(truncate|text-ellipsis|line-clamp-\d+)(?![\w-])/;

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe("text lines cut with an ellipsis", () => {
  it("never clip from above or below", () => {
    const root = import.meta.dirname;
    const uses = sources(root).flatMap((path) =>
      readFileSync(path, "utf8")
        .split("\n")
        .flatMap((line, i) => (CLIPPING_CLASSES.test(line) ? [`${relative(root, path)}:${i + 1}: ${line.trim()}`] : [])),
    );
    expect(uses).toEqual([]);
  });
});
