// The keys that scroll a page by a page or to its ends (Home, End, Page Up, Page Down, Space),
// done at once instead of by the engine's animation. A list that draws only what is near the
// screen measures what it draws: the engine's animation stops wherever the list corrects its
// scrolling for a measured item, half way to where the key was going, while a scroll done at
// once lands where it goes (and stays at the end while the last items are measured).

/** The part of a box that scrolls: where it is scrolled to, its visible height and its content's. */
export interface ScrollBox {
  top: number;
  height: number;
  content: number;
}

/** How much of the visible height one page moves, as the engine's own page step. */
export const PAGE_STEP = 0.875;

/**
 * The scroll top that `key` (with Shift or not) takes the box to, within its scrolling range, or
 * null for a key that scrolls no page. Space pages down, Shift+Space up.
 */
export function scrollKeyTarget(key: string, shift: boolean, { top, height, content }: ScrollBox): number | null {
  const end = Math.max(0, content - height);
  const page = Math.max(1, Math.floor(height * PAGE_STEP));
  let target: number;
  if (key === "Home") target = 0;
  else if (key === "End") target = end;
  else if (key === "PageDown" || (key === " " && !shift)) target = top + page;
  else if (key === "PageUp" || (key === " " && shift)) target = top - page;
  else return null;
  return Math.min(end, Math.max(0, target));
}

