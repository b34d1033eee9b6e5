// A person's name as the prints show it: lines break only at its blanks, never inside a word.
//
// Browsers break Thai text at dictionary word boundaries whatever `word-break` says, and
// WebKitGTK uses a dictionary of its own, so no wrapping rule on the text can keep a Thai word
// whole. Instead every blank-separated word is an inline block of its own, with the blank
// between the blocks: a line can break only at a blank, and a block is exactly as wide as its
// word whenever the word fits the line, so nothing inside it ever wraps. The blank stays out of
// the blocks so that it vanishes at the end of a line instead of indenting the next one.
import { Fragment, type CSSProperties } from "react";

/** What becomes of a word wider than `maxWordWidth`: cut off there, or broken inside it. */
export type LongWord = "clip" | "wrap";

export interface NameWordsProps {
  name: string;
  /**
   * The widest a word prints. A percentage (the default: the width of the cell) suits a cell of
   * fixed width; in a table sized by its content give a length, which also caps how wide a
   * long word can make its column.
   */
  maxWordWidth?: string;
  longWord?: LongWord;
}

const WORD: CSSProperties = { display: "inline-block", verticalAlign: "top" };

const WORD_STYLE: Record<LongWord, CSSProperties> = {
  clip: { ...WORD, whiteSpace: "nowrap", overflow: "hidden" },
  // As wide as the whole word, so that it wraps only when that is more than the cap.
  wrap: { ...WORD, whiteSpace: "normal", overflowWrap: "anywhere", width: "max-content" },
};

export function NameWords({ name, maxWordWidth = "100%", longWord = "clip" }: NameWordsProps) {
  const style = { ...WORD_STYLE[longWord], maxWidth: maxWordWidth };
  return (
    <>
      {name
        .split(" ")
        .filter((word) => word !== "")
        .map((word, k) => (
          <Fragment key={k}>
            {k > 0 && " "}
            <span style={style}>{word}</span>
          </Fragment>
        ))}
    </>
  );
}
