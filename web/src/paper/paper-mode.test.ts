// The stylesheet's paper mode (paper-mode.ts): the print style applies in it, the window's
// breakpoints do not.

import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { paperMode } from "./paper-mode";

const run = (css: string) => postcss([paperMode()]).process(css, { from: undefined }).css.replace(/\s+/g, " ").trim();

describe("paper mode", () => {
  it("copies every rule of the print style to paper mode, the root's own selectors included", () => {
    expect(run("@media print { html, body { background: #fff } .print\\:hidden { display: none } }")).toBe(
      "@media print { html, body { background: #fff } .print\\:hidden { display: none } } " +
        "html:where([data-paper]), :where(:root[data-paper]) body { background: #fff } " +
        ":where(:root[data-paper]) .print\\:hidden { display: none }",
    );
  });

  it("keeps the window's breakpoints off paper and leaves other queries and rules alone", () => {
    expect(
      run(
        "@media (min-width: 768px) { .md\\:grid-cols-2 { x: 1 } } " +
          "@media (prefers-reduced-motion: reduce) { .a { x: 2 } } @media screen { .b { x: 3 } } .c { x: 4 }",
      ),
    ).toBe(
      "@media (min-width: 768px) { :where(:root:not([data-paper])) .md\\:grid-cols-2 { x: 1 } } " +
        "@media (prefers-reduced-motion: reduce) { .a { x: 2 } } @media screen { .b { x: 3 } } .c { x: 4 }",
    );
  });
});
