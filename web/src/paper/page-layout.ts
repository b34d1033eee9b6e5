// How a print lies on paper: always A4, in an orientation, with one margin on every side. The
// page states it twice, to each engine in its own terms: as an @page rule for the browser, and
// in the print request for the desktop shell, whose engine does not take the paper from the rule.

import type { PageLayout } from "../platform/platform";

export type { PageLayout };

/**
 * The attribute of the root element that lays the page out on screen as it prints (paper mode,
 * see paper-mode.ts): the print flow measures its tables there.
 */
export const PAPER_ATTRIBUTE = "data-paper";

/**
 * The attribute of each printed table, and of each part of one, once the print has cut the page's
 * tables into pages: the engine then keeps nothing inside them whole on its own (index.css).
 */
export const PAPER_CUT_ATTRIBUTE = "data-paper-cut";

/**
 * The attribute of a part of a table that prints but is not laid out on screen, and of the table
 * it prints in place of, which stays on screen but does not print (index.css): the engine lays a
 * part out for the first time as it prints, and nothing changes on screen.
 */
/**
 * The attribute of the root element while the print measures the page in paper mode: the blocks
 * of the rows kept whole (PrintCell) are as tall as their content, not stretched to their rows
 * (index.css). A row is as tall either way, and a block stretched to its row is laid out again
 * with every row of its table each time the table is laid out.
 */
export const PAPER_MEASURING_ATTRIBUTE = "data-paper-measuring";

/**
 * The attribute of a table row drawn for paper that is not laid out yet (row-batches.ts): it is
 * not shown until the print shows it.
 */
export const PAPER_LATER_ATTRIBUTE = "data-paper-later";

export const PAPER_PART_ATTRIBUTE = "data-paper-part";
export const PAPER_PARTED_ATTRIBUTE = "data-paper-parted";

/** The general print page of every page without a rule of its own (index.css): A4 portrait, 12 mm. */
export const GENERAL_PAGE: PageLayout = { orientation: "portrait", margin: 12 };

const A4 = { short: 210, long: 297 };

/** The bottom margin of a page's own rule: see pageRule. */
const footMargin = (margin: number) => Math.max(0, margin - 1);

/**
 * The @page rule of a layout. Its bottom margin is 1 mm smaller: the desktop engine cuts pages
 * at whole pixels of the rule's page area, so a block exactly as tall as that area (a score card
 * sheet) would spill a hair onto a blank page of its own. The millimetre lies below the foot of
 * such a block, where nothing prints, so the paper looks the same.
 */
export function pageRule({ orientation, margin }: PageLayout): string {
  return `@page { size: A4 ${orientation}; margin: ${margin}mm ${margin}mm ${footMargin(margin)}mm; }`;
}

/**
 * The area of a page that content fills, in millimetres: the paper less its margins, by the
 * page's own rule (pageRule), or by the general print page when there is none.
 */
export function pageArea(layout?: PageLayout): { width: number; height: number } {
  const { orientation, margin } = layout ?? GENERAL_PAGE;
  const [width, height] = orientation === "portrait" ? [A4.short, A4.long] : [A4.long, A4.short];
  const foot = layout ? footMargin(margin) : margin;
  return { width: width - 2 * margin, height: height - margin - foot };
}
