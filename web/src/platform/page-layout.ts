// How a print lies on paper: always A4, in an orientation, with one margin on every side. The
// page states it twice, to each engine in its own terms: as an @page rule for the browser, and
// in the print request for the desktop shell, whose engine does not take the paper from the rule.

export interface PageLayout {
  orientation: "portrait" | "landscape";
  /** Millimetres on every side. */
  margin: number;
}

/**
 * The @page rule of a layout. Its bottom margin is 1 mm smaller: the desktop engine cuts pages
 * at whole pixels of the rule's page area, so a block exactly as tall as that area (a score card
 * sheet) would spill a hair onto a blank page of its own. The millimetre lies below the foot of
 * such a block, where nothing prints, so the paper looks the same.
 */
export function pageRule({ orientation, margin }: PageLayout): string {
  const foot = Math.max(0, margin - 1);
  return `@page { size: A4 ${orientation}; margin: ${margin}mm ${margin}mm ${foot}mm; }`;
}
