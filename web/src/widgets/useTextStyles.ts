// Texts measured as a table draws them, without laying any of them out: the styles of the kinds
// of text (font, padding, margins, gaps) are read from hidden sample elements that carry the
// classes of the real ones, and each text is measured with a canvas's measureText in its font,
// each distinct text once per font. What the fonts measure changes when a font face finishes
// loading: the widths and styles are then forgotten and read again, so that everything built on
// them is worked out anew.
import { createElement, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactElement } from "react";
import type { TextStyle } from "./column-widths";

// Widths by font, then by text, and the styles last read for each set of classes (a table's
// constant, so that the table starts with them when it is drawn again), while the fonts stay as
// they are.
const widths = new Map<string, Map<string, number>>();
const known = new WeakMap<object, { generation: number; signature: string; styles: object }>();
let generation = 0;
let context: CanvasRenderingContext2D | null | undefined;
let contextFont = "";

function forgetFonts() {
  widths.clear();
  generation++;
}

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
 * The styles of the kinds of text named in `classes` (kind to the classes of its elements; a
 * constant of the table), and `samples`, the hidden elements they are read from: put them where
 * the real elements inherit from, with `base` the classes they inherit there (the table's text
 * size). Null until the samples have been read, which is before the page is first painted.
 */
export function useTextStyles<K extends string>(
  classes: Readonly<Record<K, string>>,
  base = "",
): { samples: ReactElement; styles: Readonly<Record<K, TextStyle>> | null } {
  const box = useRef<HTMLDivElement>(null);
  const [styles, setStyles] = useState(() => {
    const last = known.get(classes);
    return last && last.generation === generation ? (last.styles as Record<K, TextStyle>) : null;
  });
  const [fontsChanged, setFontsChanged] = useState(0);
  const forget = useCallback(() => {
    forgetFonts();
    setFontsChanged((n) => n + 1);
  }, []);

  useLayoutEffect(() => {
    const read = Array.from(box.current?.children ?? [], (element) => ({
      kind: (element as HTMLElement).dataset.kind as K,
      ...styleOf(element),
    }));
    const signature = JSON.stringify(read);
    let last = known.get(classes);
    if (!last || last.generation !== generation || last.signature !== signature) {
      const found = {} as Record<K, TextStyle>;
      for (const { kind, font, room, gap } of read) found[kind] = { measure: measurer(font), room, gap };
      last = { generation, signature, styles: found };
      known.set(classes, last);
    }
    setStyles(last.styles as Record<K, TextStyle>);
    // A face not loaded yet was measured in a fallback font: it is loaded, and measured again.
    const faces = document.fonts as FontFaceSet | undefined;
    const missing = [...new Set(read.map((r) => r.font))].filter((font) => faces && !faces.check(font, FACES_OF));
    if (!faces || missing.length === 0) return;
    let live = true;
    void Promise.all(missing.map((font) => faces.load(font, FACES_OF))).then(() => live && forget());
    return () => {
      live = false;
    };
  }, [classes, fontsChanged, forget]);

  // Faces that finish loading for the page's other texts may be those of these styles.
  useEffect(() => {
    const faces = document.fonts as FontFaceSet | undefined;
    faces?.addEventListener("loadingdone", forget);
    return () => faces?.removeEventListener("loadingdone", forget);
  }, [forget]);

  const samples = createElement(
    "div",
    { ref: box, "aria-hidden": true, className: `pointer-events-none invisible absolute print:hidden ${base}` },
    ...(Object.keys(classes) as K[]).map((kind) =>
      createElement("span", { key: kind, "data-kind": kind, className: classes[kind] }, "ก"),
    ),
  );
  return { samples, styles };
}
