// WebKitGTK's print starts no new page for an element inside a flex or grid container: a forced
// page break (break-before: page) on a flex or grid item, or on anything inside one, is ignored,
// and what was to start a page goes on below what came before, past the foot of the page. The
// pages of the program stack their cards and tables in such containers (a grid of one column, a
// column of flex items), so while a page is laid out for paper, each such container around a
// printed table is laid out as an ordinary block, its gap kept as margins: the cuts of the
// print then start their pages in every engine.

const STACKS = new Set(["flex", "inline-flex", "grid", "inline-grid"]);

/** Whether the element is shown and laid out in the flow (not taken out of it by its position). */
export const inFlow = (element: Element) => {
  if (element.getClientRects().length === 0) return false;
  const { position } = getComputedStyle(element);
  return position !== "absolute" && position !== "fixed";
};

/**
 * The children of a flex or grid container that it stacks one below the other, each a block
 * across the container; null when it places any two beside each other, or holds text of its own
 * (which a block would set in lines).
 */
function stackedChildren(container: Element): HTMLElement[] | null {
  for (const node of container.childNodes) {
    if (node.nodeType === Node.TEXT_NODE && node.textContent?.trim()) return null;
  }
  const children = [...container.children].filter(inFlow) as HTMLElement[];
  for (let i = 1; i < children.length; i++) {
    if (children[i].getBoundingClientRect().top < children[i - 1].getBoundingClientRect().bottom - 0.5) return null;
  }
  return children;
}

/**
 * Lays out as blocks the flex and grid containers around `elements` (up to the body) that stack
 * their children one below the other, with the same room between them; answers the function that
 * puts them back.
 */
export function stackAsBlocks(elements: readonly Element[]): () => void {
  const containers = new Set<HTMLElement>();
  for (const element of elements) {
    for (let node = element.parentElement; node && node !== document.body; node = node.parentElement) {
      if (STACKS.has(getComputedStyle(node).display)) containers.add(node);
    }
  }
  // Everything is read before anything changes, so that one container's change does not alter
  // what is read of another.
  const changes = [...containers].flatMap((container) => {
    const children = stackedChildren(container);
    if (!children) return [];
    const gap = parseFloat(getComputedStyle(container).rowGap) || 0;
    // A flex or grid item keeps its margins; between two blocks the larger of the two margins
    // alone would separate them. Each child's top margin takes the whole room above it.
    const tops = children.map((child, i) => {
      if (i === 0) return null;
      const above = parseFloat(getComputedStyle(children[i - 1]).marginBottom) || 0;
      const own = parseFloat(getComputedStyle(child).marginTop) || 0;
      return above + gap + own;
    });
    return [{ container, children, tops }];
  });
  const undos: (() => void)[] = [];
  for (const { container, children, tops } of changes) {
    undos.push(setStyle(container, "display", "flow-root"));
    children.forEach((child, i) => {
      // Items are blocks inside a flex or grid container, whatever they are elsewhere.
      const { display } = getComputedStyle(child);
      undos.push(setStyle(child, "display", display === "inline" ? "block" : display));
      const top = tops[i];
      if (top !== null) undos.push(setStyle(child, "margin-top", `${top}px`));
    });
  }
  return () => undos.splice(0).reverse().forEach((undo) => undo());
}

/**
 * Sets one style property of `element` over every rule; answers the function that puts its style
 * back exactly as it was (calls undone in the reverse order).
 */
export function setStyle(element: HTMLElement, property: string, value: string, priority = "important"): () => void {
  const before = element.getAttribute("style");
  element.style.setProperty(property, value, priority);
  return () => (before === null ? element.removeAttribute("style") : element.setAttribute("style", before));
}

/** Starts `element` on a new page until the function it answers is called. */
export function startPageAt(element: HTMLElement): () => void {
  const undoBreak = setStyle(element, "break-before", "page", "");
  const undoOld = setStyle(element, "page-break-before", "always", "");
  return () => {
    undoOld();
    undoBreak();
  };
}
