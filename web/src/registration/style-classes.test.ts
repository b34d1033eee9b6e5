import { describe, expect, it } from "vitest";
import { styleClasses } from "./style-classes";

describe("styleClasses", () => {
  it("makes each distinct style a class, shared by every markup given, its rule given once", () => {
    const classed = styleClasses("k");
    const first = classed('<div style="height:2mm"><span style="color:red">a</span><i style="height:2mm"></i></div>');
    expect(first.markup).toBe('<div class="k0"><span class="k1">a</span><i class="k0"></i></div>');
    expect(first.rules).toBe(".k0{height:2mm}\n.k1{color:red}\n");
    const second = classed('<p style="color:red">b</p><p style="width:1px">c</p>');
    expect(second.markup).toBe('<p class="k1">b</p><p class="k2">c</p>');
    expect(second.rules).toBe(".k2{width:1px}\n");
  });

  it.each([
    ["React's escapes undone in the rule", '<b style="font-family:Sarabun, &quot;Noto Sans Thai&quot;, &#x27;x&#x27;">x</b>', '<b class="k0">x</b>', `.k0{font-family:Sarabun, "Noto Sans Thai", 'x'}\n`],
    ["a tag's own classes kept", '<td class="g" colspan="2" style="padding:0">x</td>', '<td class="g k0" colspan="2">x</td>', ".k0{padding:0}\n"],
    ["self-closing tags", '<path d="M0 0" style="fill:none"/>', '<path class="k0" d="M0 0"/>', ".k0{fill:none}\n"],
    ["a text that reads like an attribute left alone", '<b> style="x"</b>', '<b> style="x"</b>', ""],
  ])("%s", (_, markup, expected, rules) => {
    expect(styleClasses("k")(markup)).toEqual({ markup: expected, rules });
  });
});
