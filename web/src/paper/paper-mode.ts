// Paper mode: the page laid out on screen as it prints, so that the print flow can measure it
// there (paper.ts puts PAPER_ATTRIBUTE on the root element while a print runs). In
// the stylesheet this PostCSS step writes, every rule under `@media print` also applies in paper
// mode, and the breakpoints of the window's width (`@media (min-width: ...)`) do not: on paper
// the page is as wide as the paper, and a print takes the one-column layout of a narrow window,
// as the browser's print does, not the window's (WebKitGTK's print keeps the window's width for
// its media queries). The selectors added are wrapped in :where(), so that no rule outweighs
// another that it did not outweigh before. A step of the web build (vite.config.ts), not of the page.
import type { Plugin, Rule } from "postcss";
import { PAPER_ATTRIBUTE } from "./page-layout";

const IN_PAPER = `:where(:root[${PAPER_ATTRIBUTE}])`;
const ON_SCREEN = `:where(:root:not([${PAPER_ATTRIBUTE}]))`;
const BREAKPOINT = /^\(\s*min-width:\s*[\d.]+px\s*\)$/;

/** A selector of the print style as it applies in paper mode. */
export function inPaper(selector: string): string {
  const root = /^(html|:root)(?![\w-])/.exec(selector);
  if (root) return `${root[1]}:where([${PAPER_ATTRIBUTE}])${selector.slice(root[1].length)}`;
  return `${IN_PAPER} ${selector}`;
}

/** A selector of a breakpoint's rule as it applies outside paper mode. */
export function onScreen(selector: string): string {
  return `${ON_SCREEN} ${selector}`;
}

export function paperMode(): Plugin {
  return {
    postcssPlugin: "tallyrook-paper-mode",
    OnceExit(root) {
      root.walkAtRules("media", (media) => {
        const query = media.params.trim();
        if (query === "print") {
          const copies = (media.nodes ?? [])
            .filter((node): node is Rule => node.type === "rule")
            .map((rule) => rule.clone({ selectors: rule.selectors.map(inPaper) }));
          media.after(copies);
        } else if (BREAKPOINT.test(query)) {
          media.walkRules((rule) => {
            rule.selectors = rule.selectors.map(onScreen);
          });
        }
      });
    },
  };
}
