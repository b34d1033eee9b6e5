// The page keys of a scrolling box done at once (see scroll-keys.ts), and End kept at the end
// while the lists in the box measure what they draw there.
import { useEffect, type RefObject } from "react";
import { scrollKeyTarget } from "./scroll-keys";

// A box keeps to its end until its content has kept its height this many frames, or this long.
const QUIET_FRAMES = 10;
const LONGEST_MS = 5000;

const TYPED = "input, textarea, select, [contenteditable]:not([contenteditable='false'])";

/**
 * Whether `key` pressed in `target` scrolls `box`: not in a field (which moves its caret or its
 * choice with these keys), not inside another box that scrolls up and down, and Space only where
 * it presses nothing (on the box itself).
 */
function scrollsBox(target: EventTarget | null, box: HTMLElement, key: string): boolean {
  if (!(target instanceof Element) || !box.contains(target) || target.closest(TYPED)) return false;
  if (key === " " && target !== box) return false;
  for (let element: Element | null = target; element && element !== box; element = element.parentElement) {
    const { overflowY } = getComputedStyle(element);
    if ((overflowY === "auto" || overflowY === "scroll") && element.scrollHeight > element.clientHeight) return false;
  }
  return true;
}

/**
 * Keeps `box` at its end while its content changes height, until the content has kept its
 * height a while, or the user scrolls, presses or types in `within` (which holds `box`); answers
 * the function that stops it.
 */
function keepAtEnd(box: HTMLElement, within: HTMLElement): () => void {
  let frame = 0;
  let quiet = 0;
  let height = box.scrollHeight;
  const started = performance.now();
  const stop = () => {
    cancelAnimationFrame(frame);
    within.removeEventListener("wheel", stop);
    within.removeEventListener("pointerdown", stop);
    within.removeEventListener("keydown", stop);
  };
  const step = () => {
    if (box.scrollHeight === height) quiet++;
    else [height, quiet] = [box.scrollHeight, 0];
    const end = box.scrollHeight - box.clientHeight;
    if (box.scrollTop < end) box.scrollTop = end;
    if (quiet >= QUIET_FRAMES || performance.now() - started > LONGEST_MS) stop();
    else frame = requestAnimationFrame(step);
  };
  within.addEventListener("wheel", stop, { passive: true });
  within.addEventListener("pointerdown", stop);
  within.addEventListener("keydown", stop);
  frame = requestAnimationFrame(step);
  return stop;
}

/** The attributes of a page's list that scrolls in a box of its own and takes the page keys. */
export const PAGE_KEYS_LIST = { "data-page-keys": "" } as const;

const SCROLL_KEYS = new Set(["Home", "End", "PageUp", "PageDown", " "]);

const scrollBox = (box: HTMLElement) => ({ top: box.scrollTop, height: box.clientHeight, content: box.scrollHeight });

/**
 * Home, End, Page Up, Page Down and Space scroll the box `ref` at once, to where they go. Where
 * the page's list scrolls in a box of its own (marked with PAGE_KEYS_LIST), the keys pressed in the
 * page scroll that list; Home and End also take the page to its start and end, the list's with it.
 * A key that a control in the box handles itself (a calendar moving by month or week) is left to it:
 * the keys are taken on the document, after React's handlers have had the event.
 */
export function useScrollKeys(ref: RefObject<HTMLElement>) {
  useEffect(() => {
    const box = ref.current;
    if (!box) return;
    let stopKeeping = () => {};
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
      if (!SCROLL_KEYS.has(event.key) || !scrollsBox(event.target, box, event.key)) return;
      const list = event.target === box ? box.querySelector<HTMLElement>("[data-page-keys]") : null;
      const scrolled = list ?? box;
      const target = scrollKeyTarget(event.key, event.shiftKey, scrollBox(scrolled));
      if (target === null) return;
      event.preventDefault();
      stopKeeping();
      scrolled.scrollTop = target;
      if (list && (event.key === "Home" || event.key === "End")) box.scrollTop = scrollKeyTarget(event.key, false, scrollBox(box)) ?? 0;
      if (event.key === "End") stopKeeping = keepAtEnd(scrolled, box);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      stopKeeping();
    };
  }, [ref]);
}
