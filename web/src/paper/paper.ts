// A page laid out for paper before it prints. WebKitGTK, the desktop program's engine, repeats
// no table head on later pages and moves a table row or row group that meets a page break only
// partly, so the print cuts its tables into pages itself, the same way in every engine:
//   1. the page is laid out on screen as it prints (paper mode, see paper-mode.ts): the print
//      style applies and the page is as wide as the paper's printed area, so that the engine
//      prints it at its size in millimetres; every row of every long list is drawn there
//      (every-row.ts), its table rows laid out a batch at a time (row-batches.ts), and the page
//      is left to settle (settle.ts): a print pressed as the page opens waits for its lists;
//   2. the flex and grid containers around its tables are laid out as blocks, in which a new
//      page can start (block-flow.ts);
//   3. every table is measured there, in one layout, and one that does not fit where it stands
//      is cut into parts that each fit a page (page-cuts.ts), each part a copy of the table with
//      its head and the columns' measured widths, starting a new page (table-parts.ts), printed
//      in place of the page's own table (React's). The parts print but are not laid out on
//      screen, and the table stays on screen but does not print: the engine lays the parts out
//      for the first time as it prints. A table that starts on a new page takes the heading just
//      above it along. The parts that can be laid out taller than the rows they were cut from (a
//      cell spanning rows across a cut) are laid out on screen first and measured, in one
//      layout, and those that do not fit their page after all are cut again;
//   4. after the print, all of it is undone.
//
// What a page does to take part: nothing for a table's rows. Rows that must stay on one page
// together go into a row group (tbody) kept whole with `break-inside: avoid` (the class
// break-inside-avoid), or under a cell that spans them (rowSpan); a block that must not be cut
// at all (a table with its heading) carries `break-inside: avoid` itself. A block printed as a
// page of its own (a score card sheet) carries `data-print-sheet`: the tables in it are left
// alone, and a print of such blocks and no other table is not laid out first.

import { errorText } from "../platform/error-text";
import { holdInputForPrint } from "../platform/platform";
import { inFlow, setStyle, stackAsBlocks, startPageAt } from "./block-flow";
import { drawEveryRow, drawEveryRowInBatches } from "./every-row";
import { cutTable, placeWholeBlock, type TableCuts } from "./page-cuts";
import { PAPER_ATTRIBUTE, PAPER_CUT_ATTRIBUTE, PAPER_MEASURING_ATTRIBUTE, pageArea, type PageLayout } from "./page-layout";
import { FIRST_BATCH, hideRows, layOutInBatches, showRows } from "./row-batches";
import { pageSettled } from "./settle";
import { keptWhole, leaveToPrint, measureTable, printInParts, shown, type PartsPlan } from "./table-parts";

/** The attribute of a block that prints as a page of its own. */
export const PRINT_SHEET = "data-print-sheet";

const PX_PER_MM = 96 / 25.4;
const PAPER_WIDTH = "--paper-width";
/**
 * Room left free at the foot of each page for what paper mode and the print lay out apart. A
 * table part that ends less than about 19 px above the foot of its page (measured: 18.3 px, rows
 * of one line in 8 px of padding) does not end there in WebKitGTK's print: the engine ends the
 * page after the last row's line and carries the rest of the row (its padding and rule) over,
 * where it stands alone on a page before the next part's. Also lines of text moved at a page
 * break above a table, and whole pixels.
 */
export const FOOT_SLACK_PX = 24;
/**
 * How long a print waits for the page to settle (its lists to load and draw) before it prints
 * what there is: long enough for the lists of a large tournament on a busy machine.
 */
const SETTLE_BOUND_MS = 60_000;

/** A page laid out for paper: the function that puts it back, and what went wrong, if anything. */
export interface PaperLayout {
  restore: () => void;
  /** Why the page is not laid out as it should be (it prints as it is), or null. */
  fault: string | null;
}

/** The text of a fault of laying a page out for paper. */
export const paperFaultText = (reason: string) => `the page could not be laid out for paper: ${reason}`;

const unsettledText = () => `the page was still changing after ${SETTLE_BOUND_MS / 1000} s`;

/** The tables the print lays out: not inside another table, nor in a page of its own. */
const printedTables = () =>
  [...document.querySelectorAll("table")].filter(
    (table) => !table.parentElement?.closest("table") && !table.closest(`[${PRINT_SHEET}]`),
  );

/** Whether the page prints sheets alone (each a page of fixed size already), and no table. */
const sheetsAlone = () => printedTables().length === 0 && document.querySelector(`[${PRINT_SHEET}]`) !== null;

/**
 * Lays the page out for paper as `layout` says (the general print page without one) once it
 * has settled, and answers the function that puts it back as it was. A failure leaves the page
 * to print as it is, and is answered as the fault.
 */
export async function layOutForPaper(layout?: PageLayout): Promise<PaperLayout> {
  const root = document.documentElement;
  const scroller = document.querySelector("main");
  // Where the page stands now, before every row is drawn.
  const scrolled = scroller?.scrollTop ?? 0;
  const area = pageArea(layout);
  const paperMode = (on: boolean) => {
    // The window shows the print view now, not the page as it stood: input aimed at it is not
    // handed to the page that comes back.
    void holdInputForPrint(on ? "paper" : "page");
    if (on) {
      root.setAttribute(PAPER_ATTRIBUTE, "");
      root.setAttribute(PAPER_MEASURING_ATTRIBUTE, "");
      root.style.setProperty(PAPER_WIDTH, `${area.width}mm`);
    } else {
      root.removeAttribute(PAPER_ATTRIBUTE);
      root.removeAttribute(PAPER_MEASURING_ATTRIBUTE);
      root.style.removeProperty(PAPER_WIDTH);
    }
  };
  const faults: string[] = [];
  const fault = () => (faults.length > 0 ? paperFaultText(faults.join("; ")) : null);
  const settled = async () => {
    if (!(await pageSettled(SETTLE_BOUND_MS))) faults.push(unsettledText());
  };
  // Every row is drawn straight into paper mode, where the page is laid out as it prints: it is
  // never laid out across the window with every row (seconds for a long list), and it settles
  // there, its lists read and what it works out from its layout (the room of a list) worked out
  // on paper. Sheets alone are not laid out on screen first: each is a page of fixed size already.
  const onPaper = !sheetsAlone();
  paperMode(onPaper);
  // Drawn and laid out a batch of rows at a time, not in one task of seconds (row-batches.ts).
  const drawing = onPaper ? drawEveryRowInBatches(FIRST_BATCH) : null;
  const releaseRows = drawing?.release ?? drawEveryRow();
  if (drawing) {
    const rows = hideRows();
    try {
      await layOutInBatches(rows, drawing.more);
    } finally {
      showRows(rows);
    }
  }
  // The lists back to the rows near the screen, and the page where it stood.
  const release = () => {
    releaseRows();
    if (scroller) scroller.scrollTop = scrolled;
  };
  await settled();
  if (sheetsAlone()) {
    paperMode(false);
    return { restore: release, fault: fault() };
  }
  let undo = () => {};
  try {
    // A page that showed only sheets when pressed and has tables once settled.
    if (!onPaper) {
      paperMode(true);
      await settled();
    }
    undo = cutIntoPages(printedTables(), area.height * PX_PER_MM);
  } catch (failure) {
    faults.push(errorText(failure));
    // Printed as it is, its rows kept whole by the engine: their blocks stretch to them again.
    root.removeAttribute(PAPER_MEASURING_ATTRIBUTE);
  }
  return {
    // Nothing is laid out until the lists draw only the rows near the screen again: a list of
    // every row laid out across the window would take seconds.
    restore: () => {
      undo();
      undo = () => {};
      paperMode(false);
      release();
    },
    fault: fault(),
  };
}

/** Where the page's layout begins, against which every place on paper is measured. */
const documentTop = () => document.documentElement.getBoundingClientRect().top;

/** A part of a table as placed on paper, and the room it has there. */
interface PlacedPart {
  part: HTMLTableElement;
  room: number;
}

interface Plan extends PartsPlan {
  /** The room of the first part: what is left of the page where the table starts. */
  firstRoom: number;
  /** What heads the table (its heading just above it), when it goes to a new page with the first part. */
  heading: HTMLElement | null;
}

/**
 * Cuts the tables (in page order) that do not fit where they stand, all measured in one layout
 * before anything changes, and the parts again that turn out taller than their page once laid
 * out; answers the function that undoes it.
 */
function cutIntoPages(tables: HTMLTableElement[], pageHeight: number): () => void {
  // Each change is recorded as it is made, so that a failure half way puts back what was done.
  const undos: (() => void)[] = [];
  const undo = () => undos.splice(0).reverse().forEach((undoOne) => undoOne());
  try {
    undos.push(stackAsBlocks(tables));
    const page = pageHeight - FOOT_SLACK_PX;
    const shownTables = tables.filter(shown);
    const { plans, moved } = planPages(shownTables, pageHeight, page);
    const placed: PlacedPart[] = [];
    for (const plan of plans) {
      // A table's heading that goes to the next page with its first rows starts that page itself.
      const { heading, cuts } = plan;
      const { parts, undo: undoParts } = printInParts({ ...plan, cuts: heading ? { ...cuts, newPage: false } : cuts });
      undos.push(undoParts);
      if (heading) undos.push(startPageAt(heading), setStyle(heading, "margin-top", "0"));
      parts.forEach(({ part, mayGrow }, i) => {
        if (mayGrow) placed.push({ part, room: i === 0 && (heading || !cuts.newPage) ? plan.firstRoom : page });
      });
    }
    for (const block of moved) undos.push(startPageAt(block));
    // The tables printed as they stand are marked as the parts are.
    for (const table of shownTables) {
      if (plans.some((plan) => plan.table === table)) continue;
      table.setAttribute(PAPER_CUT_ATTRIBUTE, "");
      undos.push(() => table.removeAttribute(PAPER_CUT_ATTRIBUTE));
    }
    fitParts(placed, page, undos);
  } catch (failure) {
    undo();
    throw failure;
  }
  return undo;
}

/** Where the tables are cut, and the blocks kept whole that start a page. */
function planPages(tables: HTMLTableElement[], pageHeight: number, page: number): { plans: Plan[]; moved: HTMLElement[] } {
  const top = documentTop();
  const plans: Plan[] = [];
  const moved: HTMLElement[] = [];
  // Where the page begins on which the content being looked at prints.
  let pageStart = 0;
  let previous: Element | null = null;
  for (const table of tables) {
    const box = table.getBoundingClientRect();
    const tableTop = box.top - top;
    pageStart = Math.max(pageStart, forcedPageStart(table, previous, top));
    previous = table;

    // A block kept whole around the table starts a page when it does not fit (and fits a page),
    // also when only its heading stands on the page before the table's. One taller than a page
    // that would begin in the lower half of a page starts the next one all the same, its table
    // cut from there: its heading and the table's first rows at the top of a page, not a heading
    // and a row or two at the foot of one.
    const whole = wholeBlockAround(table);
    const block = whole && marginBox(whole, top);
    if (whole && block && block.bottom - block.top <= page) {
      const placed = placeWholeBlock(block, pageStart, pageHeight, page);
      if (placed.newPage) moved.push(whole);
      pageStart = placed.pageStart;
      continue;
    }
    if (whole && block) {
      while (block.top - pageStart >= pageHeight) pageStart += pageHeight;
      if (block.top - pageStart > pageHeight / 2) {
        moved.push(whole);
        pageStart = block.top;
      }
    }
    while (tableTop - pageStart >= pageHeight) pageStart += pageHeight;

    const measured = measureTable(table, box.top);
    if (!measured) continue;
    let firstRoom = pageStart + page - tableTop;
    let cuts = cutTable(measured.measures, { first: firstRoom, page });
    // A table that starts on the next page takes the heading just above it along, not to leave
    // it alone at the foot of this page (unless it heads this page already).
    let heading = cuts.newPage ? headingAbove(table, top) : null;
    if (heading && heading.top > pageStart) {
      const room = page - (tableTop - heading.top);
      const under = cutTable(measured.measures, { first: room, page });
      if (under.newPage) heading = null;
      else [firstRoom, cuts] = [room, { ...under, newPage: true }];
    } else heading = null;
    if (!cuts.newPage && cuts.cuts.length === 0) continue;
    plans.push({ table, measured, cuts, firstRoom, heading: heading?.element ?? null });
    // The last part starts a page (or the heading does, when the table is not cut): what follows
    // the table comes right after it.
    pageStart = heading && cuts.cuts.length === 0 ? heading.top : box.bottom - top - cuts.lastHeight;
  }
  return { plans, moved };
}

/**
 * Cuts again the parts that turn out taller than their room once laid out (a cell spanning rows
 * across a cut can make a part taller than the rows it was cut from), and so on for the parts of
 * those parts. Every part is read in one layout before any is cut again (a part's height does not
 * depend on the parts before it, each on a page of its own), and then left to the print.
 */
function fitParts(placed: readonly PlacedPart[], page: number, undos: (() => void)[]) {
  for (let toFit = placed; toFit.length > 0; ) {
    const again = toFit.flatMap(({ part, room }) => {
      const box = part.getBoundingClientRect();
      if (box.height <= room) return [];
      const measured = measureTable(part, box.top);
      if (!measured) return [];
      const cuts: TableCuts = cutTable(measured.measures, { first: room, page });
      return cuts.newPage || cuts.cuts.length > 0 ? [{ plan: { table: part, measured, cuts }, room }] : [];
    });
    for (const { part } of toFit) leaveToPrint(part);
    toFit = again.flatMap(({ plan, room }) => {
      const { parts, undo } = printInParts(plan);
      undos.push(undo);
      return parts.flatMap(({ part, mayGrow }, i) => (mayGrow ? [{ part, room: i === 0 && !plan.cuts.newPage ? room : page }] : []));
    });
  }
}

/** An element's margin box, from the top of the page's layout. */
function marginBox(element: Element, top: number): { top: number; bottom: number } {
  const box = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  return { top: box.top - top - parseFloat(style.marginTop), bottom: box.bottom - top + parseFloat(style.marginBottom) };
}

const FORCED = new Set(["page", "left", "right", "recto", "verso", "always"]);
const breaksBefore = (style: CSSStyleDeclaration) => FORCED.has(style.breakBefore) || FORCED.has(style.pageBreakBefore);
const breaksAfter = (style: CSSStyleDeclaration) => FORCED.has(style.breakAfter) || FORCED.has(style.pageBreakAfter);

/**
 * The latest place above `table` and below `previous` (the table before it, or none) where a
 * forced page break starts a page: on the table, its ancestors and the elements before them.
 */
function forcedPageStart(table: Element, previous: Element | null, top: number): number {
  let start = -Infinity;
  const after = (element: Element) =>
    previous === null ||
    (!element.contains(previous) && (previous.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0);
  for (let node: Element | null = table; node && node !== document.body; node = node.parentElement) {
    if (!after(node)) break;
    if (shown(node) && breaksBefore(getComputedStyle(node))) start = Math.max(start, marginBox(node, top).top);
    for (let sibling = node.previousElementSibling; sibling && after(sibling); sibling = sibling.previousElementSibling) {
      if (!shown(sibling)) continue;
      const style = getComputedStyle(sibling);
      const box = marginBox(sibling, top);
      if (breaksAfter(style)) start = Math.max(start, box.bottom);
      if (breaksBefore(style)) start = Math.max(start, box.top);
    }
  }
  return start;
}

const HEADINGS = "h1, h2, h3, h4, h5, h6";

/**
 * The heading just above a table, with its top from the top of the page's layout: the shown
 * element that comes right before the table (or before the block that the table opens), when it
 * is a heading or a block holding one and no table (a heading with its controls beside it).
 */
function headingAbove(table: Element, top: number): { element: HTMLElement; top: number } | null {
  for (let node: Element | null = table; node && node !== document.body; node = node.parentElement) {
    if (node !== table && keptWhole(node)) break;
    let before = node.previousElementSibling;
    while (before && !inFlow(before)) before = before.previousElementSibling;
    if (!before) continue;
    const heading = before.matches(HEADINGS) || (before.querySelector(HEADINGS) !== null && before.querySelector("table") === null);
    return heading ? { element: before as HTMLElement, top: before.getBoundingClientRect().top - top } : null;
  }
  return null;
}

/** The nearest block around the table that is kept whole on paper. */
function wholeBlockAround(table: Element): HTMLElement | null {
  for (let node = table.parentElement; node && node !== document.body; node = node.parentElement) {
    if (keptWhole(node)) return node;
  }
  return null;
}
