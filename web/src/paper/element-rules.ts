// The stylesheet's rules for every element leave pseudo-elements alone: Tailwind's base gives
// every ::before and ::after the border box and no border (`*, ::before, ::after`) and an empty
// `--tw-content`. A rule that matches every element's ::before or ::after has the engine work out
// and keep those two styles for every element of the page as well as its own, though none of our
// elements draws either: a print of thousands of sheets or rows pays it in memory (the 2,500 score
// cards of 5,000 athletes, a fifth of the web process's peak). Nothing of the page has
// generated content, so no rule for it is lost. A step of the web build (vite.config.ts).
import type { Plugin } from "postcss";

/** A selector of every element's ::before or ::after (either syntax). */
const EVERY_PSEUDO = /^(\*)?::?(before|after)$/;

export function elementRules(): Plugin {
  return {
    postcssPlugin: "tallyrook-element-rules",
    OnceExit(root) {
      root.walkRules((rule) => {
        const kept = rule.selectors.filter((selector) => !EVERY_PSEUDO.test(selector.trim()));
        if (kept.length === rule.selectors.length) return;
        if (kept.length === 0) rule.remove();
        else rule.selectors = kept;
      });
    },
  };
}
