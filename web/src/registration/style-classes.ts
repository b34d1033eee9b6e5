// Markup whose style attributes become the classes of one style sheet.
//
// The engine keeps a declaration block of its own for every element with a style attribute, and
// works out that element's style apart from every other's; elements of the same classes share
// their declarations and what the engine works out from them. Thousands of printed sheets
// repeat a few dozen distinct styles over hundreds of thousands of elements.

/** React's escapes in attribute values (react-dom's escapeTextForBrowser), undone. */
const ESCAPED: Record<string, string> = { "&quot;": '"', "&#x27;": "'", "&amp;": "&", "&lt;": "<", "&gt;": ">" };
const unescape = (value: string) => value.replace(/&(?:quot|#x27|amp|lt|gt);/g, (entity) => ESCAPED[entity]);

export interface Classed {
  /** The markup with a class in place of each style attribute. */
  markup: string;
  /** The rules of the classes this markup used first (CSS text). */
  rules: string;
}

/**
 * Makes the style attributes of markup rendered by React (react-dom/server) classes named
 * `prefix` and a number, a class for each distinct style, the same one for every markup given to
 * the function it answers. In React's markup no `>` or `"` stands inside an attribute's value
 * (it escapes both), so a start tag ends at its first `>` and a value at its first `"`.
 */
export function styleClasses(prefix: string): (markup: string) => Classed {
  const names = new Map<string, string>();
  return (markup) => {
    let rules = "";
    const classOf = (declarations: string) => {
      let name = names.get(declarations);
      if (name === undefined) {
        name = `${prefix}${names.size}`;
        names.set(declarations, name);
        rules += `.${name}{${unescape(declarations)}}\n`;
      }
      return name;
    };
    const classed = markup.replace(/<[a-zA-Z][^>]*\sstyle="[^"]*"[^>]*>/g, (tag) => {
      let name = "";
      const unstyled = tag.replace(/\sstyle="([^"]*)"/, (_, declarations: string) => {
        name = classOf(declarations);
        return "";
      });
      // A tag with classes of its own gets the style's class besides them.
      const withClass = unstyled.replace(/\sclass="([^"]*)"/, (_, classes: string) => ` class="${classes} ${name}"`);
      return withClass !== unstyled ? withClass : unstyled.replace(/^<[a-zA-Z][^\s/>]*/, (open) => `${open} class="${name}"`);
    });
    return { markup: classed, rules };
  };
}
