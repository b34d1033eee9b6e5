// Texts measured as a table draws them, without laying any of them out: the styles of the kinds
// of text (font, padding, margins, gaps) are read from hidden sample elements that carry the
// classes of the real ones, and each text is measured with a canvas's measureText in its font,
// each distinct text once per font. The texts are measured only in loaded font faces: a face not
// loaded yet is loaded first, and the styles are known from then on, so that the widths built
// on them are worked out once and the rows drawn once (no later font changes them: the program
// loads every face of its theme as it starts, see loadThemeFaces).
import { createElement, useLayoutEffect, useRef, useState, type ReactElement } from "react";
import type { TextStyle } from "./column-widths";

// Widths by font, then by text, and the styles last read for each set of classes (a table's
// constant, so that the table starts with them when it is drawn again).
const widths = new Map<string, Map<string, number>>();
const known = new WeakMap<object, { signature: string; styles: object }>();
let context: CanvasRenderingContext2D | null | undefined;
let contextFont = "";

function measurer(font: string): (text: string) => number {
  let found = widths.get(font);
  if (!found) widths.set(font, (found = new Map()));
  const cache = found;
  return (text) => {
    let width = cache.get(text);
    if (width === undefined) {
      if (context === undefined) context = document.createElement("canvas").getContext("2d");
      if (context && contextFont !== font) {
        context.font = font;
        contextFont = font;
      }
      width = context ? context.measureText(text).width : 0;
      cache.set(text, width);
    }
    return width;
  };
}

const px = (value: string) => parseFloat(value) || 0;

/** The font of `element` as a canvas takes it, its room across and its column gap. */
function styleOf(element: Element): { font: string; room: number; gap: number } {
  const s = getComputedStyle(element);
  const room =
    px(s.paddingLeft) + px(s.paddingRight) + px(s.borderLeftWidth) + px(s.borderRightWidth) + px(s.marginLeft) + px(s.marginRight);
  return { font: `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`, room, gap: px(s.columnGap) };
}

// A Thai letter and a Latin one: the two faces (by unicode range) of each family a table uses.
const FACES_OF = "กA";

/**
 * Starts loading every font face of the page's style sheets (a few small files the program
 * holds), so that no text is drawn in a fallback font and again when its face arrives, and the
 * tables find the faces they measure in already loaded.
 */
export function loadThemeFaces() {
  const faces = document.fonts as FontFaceSet | undefined;
  faces?.forEach((face) => void face.load().catch(() => undefined));
}

/**
 * The styles of the kinds of text named in `classes` (kind to the classes of its elements; a
 * constant of the table), and `samples`, the hidden elements they are read from: put them where
 * the real elements inherit from, with `base` the classes they inherit there (the table's text
 * size). Null until the samples have been read in loaded faces: before the page is first
 * painted when the faces are loaded, else once they are.
 */
export function useTextStyles<K extends string>(
  classes: Readonly<Record<K, string>>,
  base = "",
): { samples: ReactElement; styles: Readonly<Record<K, TextStyle>> | null } {
  const box = useRef<HTMLDivElement>(null);
  const [styles, setStyles] = useState(() => (known.get(classes)?.styles as Record<K, TextStyle> | undefined) ?? null);
  // Set once the faces that were missing have loaded (or failed to): then the samples are read
  // whatever the faces say.
  const [facesSettled, setFacesSettled] = useState(false);

  useLayoutEffect(() => {
    const read = Array.from(box.current?.children ?? [], (element) => ({
      kind: (element as HTMLElement).dataset.kind as K,
      ...styleOf(element),
    }));
    const faces = document.fonts as FontFaceSet | undefined;
    const missing = facesSettled || !faces ? [] : [...new Set(read.map((r) => r.font))].filter((font) => !faces.check(font, FACES_OF));
    if (missing.length > 0) {
      let live = true;
      const settled = () => live && setFacesSettled(true);
      void Promise.all(missing.map((font) => faces!.load(font, FACES_OF))).then(settled, settled);
      return () => {
        live = false;
      };
    }
    const signature = JSON.stringify(read);
    let last = known.get(classes);
    if (!last || last.signature !== signature) {
      const found = {} as Record<K, TextStyle>;
      for (const { kind, font, room, gap } of read) found[kind] = { measure: measurer(font), room, gap };
      last = { signature, styles: found };
      known.set(classes, last);
    }
    setStyles(last.styles as Record<K, TextStyle>);
  }, [classes, facesSettled]);

  const samples = createElement(
    "div",
    { ref: box, "aria-hidden": true, className: `pointer-events-none invisible absolute print:hidden ${base}` },
    ...(Object.keys(classes) as K[]).map((kind) =>
      createElement("span", { key: kind, "data-kind": kind, className: classes[kind] }, "ก"),
    ),
  );
  return { samples, styles };
}
