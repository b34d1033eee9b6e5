// The stylesheet's rules for every element (element-rules.ts): none for every ::before or ::after.

import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { elementRules } from "./element-rules";

const run = (css: string) => postcss([elementRules()]).process(css, { from: undefined }).css.replace(/\s+/g, " ").trim();

describe("element rules", () => {
  it.each([
    ["the base's border box kept for elements alone", "*, ::before, ::after { box-sizing: border-box }", "* { box-sizing: border-box }"],
    ["a rule for every pseudo-element alone dropped", "::before, ::after { --tw-content: '' } .a { x: 1 }", ".a { x: 1 }"],
    ["the older syntax and a named universal", "*, *:before, :after { x: 1 }", "* { x: 1 }"],
    ["a pseudo-element of some elements kept", ".a::before, li:after { content: 'x' }", ".a::before, li:after { content: 'x' }"],
    ["inside a query too", "@media print { *, ::after { x: 1 } }", "@media print { * { x: 1 } }"],
  ])("%s", (_, css, expected) => {
    expect(run(css)).toBe(expected);
  });

  it("leaves no such rule in the program's stylesheet", async () => {
    const tailwind = (await import("tailwindcss")).default;
    const { css } = await postcss([tailwind({ content: [{ raw: "<b class='border'>" }] }), elementRules()]).process(
      "@tailwind base; @tailwind utilities;",
      { from: undefined },
    );
    expect(css).toContain("box-sizing: border-box");
    expect(css).not.toMatch(/(^|[\s,}])(\*)?::?(before|after)\s*[,{]/);
  });
});
