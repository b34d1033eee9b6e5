// Before a print is laid out, the page must show what it will print: its lists loaded (a print
// pressed as the page opens comes before its data), every row drawn, the fonts in, and whatever
// the page works out from its own layout (column widths, the room of a list) done. Nothing tells
// when all of that is over, so the page is watched until it is quiet: no read of its data under
// way and nothing in the document changed for a while.
import { dataReadsUnderWay } from "../platform/platform";

/** How long the page must stay quiet before it counts as settled. */
const QUIET_MS = 150;
/** How often the page is looked at meanwhile. */
const LOOK_MS = 25;
/**
 * How many looks in a row must find the page quiet, besides the time. Each look is a task of its
 * own, so the page's own work waiting to run (a list drawing the rows a read has just brought)
 * gets its turns between them: on a busy machine the web process can get no processor for longer
 * than QUIET_MS, and the first look after that finds the time gone by with that work not yet done.
 */
const QUIET_LOOKS = QUIET_MS / LOOK_MS;
/**
 * The most of the time between two looks that counts towards the bound: a look that comes late
 * (the page's own work ran for a long while, or the web process got no processor) has not
 * watched the page meanwhile, and a page busy with a long task of its own has not been seen
 * changing for all that time. Only watching counts, so the wait ends at its bound only when the
 * page was seen changing all along, and the fault says just that.
 */
const MOST_COUNTED_GAP_MS = 4 * LOOK_MS;

const fontsLoading = () => typeof document.fonts !== "undefined" && document.fonts.status === "loading";

/**
 * Resolves true once the page has had no read of its data under way, no font loading and no
 * change to its document for a moment and over several looks; false when that has not happened
 * in `boundMs` of watching it.
 */
export function pageSettled(boundMs: number): Promise<boolean> {
  return new Promise((resolve) => {
    const start = performance.now();
    let lastLook = start;
    let watched = 0;
    let quietSince = start;
    let quietLooks = 0;
    let changed = false;
    const observer = new MutationObserver(() => (changed = true));
    observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
    const look = () => {
      const now = performance.now();
      watched += Math.min(now - lastLook, MOST_COUNTED_GAP_MS);
      lastLook = now;
      if (changed || dataReadsUnderWay() > 0 || fontsLoading()) {
        changed = false;
        quietSince = now;
        quietLooks = 0;
      } else {
        quietLooks++;
      }
      const settled = quietLooks >= QUIET_LOOKS && now - quietSince >= QUIET_MS;
      if (settled || watched >= boundMs) {
        observer.disconnect();
        resolve(settled);
      } else {
        setTimeout(look, LOOK_MS);
      }
    };
    setTimeout(look, LOOK_MS);
  });
}
