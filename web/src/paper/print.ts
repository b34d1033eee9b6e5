// A print of the page (or a PDF, which the print dialog also saves): the page laid out for paper
// first (paper.ts), its document title naming it while the dialog is up, and everything put back
// afterwards, also when the print fails.
//
// From the press until the engine has printed it, a print holds the page: what it prints, and
// the name it prints it under, are the page's at the press. Another page chosen meanwhile (a
// link, another tournament) waits until the print lets the page go (whenPageFree), instead of
// being printed under this page's name.
import { printPage, type PageLayout } from "../platform/platform";
import { layOutForPaper } from "./paper";

let printing: Promise<void> | null = null;

/** Marks a print as under way from the moment the shell has it until its answer (CloseWait.track). */
export type TrackPrint = (answer: Promise<void>) => Promise<void>;
// The holds on the page now, and what waits for the last of them to go.
let holds = 0;
let waiting: (() => void)[] = [];

/**
 * Holds the page as it is for a print about to start (a page that first draws what it prints
 * takes it at the press) until the function it answers is called.
 */
export function holdPageForPrint(): () => void {
  holds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--holds > 0) return;
    for (const then of waiting.splice(0)) then();
  };
}

/** Whether a print holds the page now. */
export function pageHeldForPrint(): boolean {
  return holds > 0;
}

/** Runs `then` once no print holds the page: at once when none does. */
export function whenPageFree(then: () => void): void {
  if (holds === 0) then();
  else waiting.push(then);
}

/**
 * Prints the page under the document title `title`, the dialog proposing `fileName` (without its
 * extension) for a PDF, on the paper of `layout` (the general print page without one), its
 * tables cut into pages. One print at a time: a print asked for while one is under way (a second
 * click on a print button) is that print, instead of a second layout for paper over the first.
 * Once the page is laid out, the print goes to the shell, which answers when it has been printed,
 * or written whole to the file chosen in its dialog; `track` marks it meanwhile.
 */
export function printOnPaper(
  title: string,
  fileName: string,
  layout: PageLayout | undefined,
  track: TrackPrint,
): Promise<void> {
  printing ??= printOnce(title, fileName, layout, track).finally(() => {
    printing = null;
  });
  return printing;
}

async function printOnce(
  title: string,
  fileName: string,
  layout: PageLayout | undefined,
  track: TrackPrint,
): Promise<void> {
  const letGo = holdPageForPrint();
  const previous = document.title;
  document.title = title;
  let leavePaper = () => {};
  let back = false;
  const putBack = () => {
    if (back) return;
    back = true;
    leavePaper();
    document.title = previous;
    letGo();
  };
  try {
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
  }
}
