// A print of the page (or a PDF, which the print dialog also saves): the page laid out for paper
// first (paper.ts), its document title naming it while the dialog is up, and everything put back
// afterwards, also when the print fails.
//
// From the press until the engine has printed it, a print holds the page: what it prints, and
// the name it prints it under, are the page's at the press. The window holds the page's input
// meanwhile (holdInputForPrint), so that no tab, search, filter, sort or tournament chosen then
// changes what prints; it hands that input over once the page is back. Another page chosen by a
// link where nothing holds the input (the browser) waits until the print lets the page go
// (whenPageFree), instead of being printed under this page's name.
import { holdInputForPrint, printPage, type PageLayout } from "../platform/platform";
import { countedHold } from "./counted-hold";
import { layOutForPaper } from "./paper";

// The print under way or waiting for the one before it (the last asked for), and its title.
let printing: { title: string; done: Promise<void> } | null = null;

/** Marks a print as under way from the moment the shell has it until its answer (CloseWait.track). */
export type TrackPrint = (answer: Promise<void>) => Promise<void>;

/**
 * What a page draws for its print before it is laid out for paper (the grouping page's sheets):
 * answers, once drawn, the function that takes it away again.
 */
export type PrintPreparation = () => Promise<() => void>;

/** The event that says a print holds the page (detail true) or has let it go (false). */
export const PRINT_HOLD = "tallyrook:print-hold";

const page = countedHold((held) => window.dispatchEvent(new CustomEvent(PRINT_HOLD, { detail: held })));

/**
 * Holds the page as it is for a print about to start (a page that first draws what it prints
 * takes it at the press) until the function it answers is called.
 */
export const holdPageForPrint = (): (() => void) => page.take();

/** Whether a print holds the page now. */
export const pageHeldForPrint = (): boolean => page.held();

/** Runs `then` once no print holds the page: at once when none does. */
export const whenPageFree = (then: () => void): void => page.whenFree(then);

/**
 * Prints the page under the document title `title`, the dialog proposing `fileName` (without its
 * extension) for a PDF, on the paper of `layout` (the general print page without one), its
 * tables cut into pages, after `prepare` has drawn what the page prints besides. One print at a
 * time: the same print asked for while it is under way (a second press of its button, also one
 * that the window held during the print and hands over afterwards) is that print, instead of a
 * second layout for paper over the first; another print asked for meanwhile follows it. Once the
 * page is laid out, the print goes to the shell, which answers when it has been printed, or
 * written whole to the file chosen in its dialog; `track` marks it meanwhile.
 */
export function printOnPaper(
  title: string,
  fileName: string,
  layout: PageLayout | undefined,
  track: TrackPrint,
  prepare?: PrintPreparation,
): Promise<void> {
  if (printing?.title === title) return printing.done;
  const print = () => printOnce(title, fileName, layout, track, prepare);
  // At once when no print runs: the page is held from the press on.
  const started = printing ? printing.done.catch(() => undefined).then(print) : print();
  const done: Promise<void> = started.finally(() => {
    if (printing?.done === done) printing = null;
  });
  printing = { title, done };
  return done;
}

async function printOnce(
  title: string,
  fileName: string,
  layout: PageLayout | undefined,
  track: TrackPrint,
  prepare: PrintPreparation | undefined,
): Promise<void> {
  const letGo = holdPageForPrint();
  void holdInputForPrint("page");
  const previous = document.title;
  document.title = title;
  let takeAway = () => {};
  let leavePaper = () => {};
  let handedOver: Promise<void> = Promise.resolve();
  let back = false;
  const putBack = () => {
    if (back) return;
    back = true;
    leavePaper();
    takeAway();
    document.title = previous;
    letGo();
    handedOver = holdInputForPrint("free");
  };
  try {
    if (prepare) takeAway = await prepare();
    const paper = await layOutForPaper(layout);
    leavePaper = paper.restore;
    // Once the engine has printed the page (its afterprint event), the page is put back at once,
    // though the file it printed to may still be being written (to a slow share): the print ends
    // with the shell's answer, which says whether the file was written.
    window.addEventListener("afterprint", putBack);
    // A page that could not be laid out for paper prints as it is, and the shell says why.
    await track(printPage(layout, fileName, paper.fault ?? undefined));
  } finally {
    window.removeEventListener("afterprint", putBack);
    putBack();
    // The input the window held meanwhile reaches the page before the print counts as over.
    await handedOver;
  }
}
