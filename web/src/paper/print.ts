// A print of the page (or a PDF, which the print dialog also saves): the page laid out for paper
// first (paper.ts), its document title naming it while the dialog is up, and everything put back
// afterwards, also when the print fails.
import { printPage, type PageLayout } from "../platform/platform";
import { layOutForPaper } from "./paper";

/**
 * After the page has printed (its afterprint event), how long the shell's own answer is waited
 * for before the print counts as done: the page leaves its print layout even when the engine
 * never reports the end of the print.
 */
const ANSWER_AFTER_PRINT_MS = 5000;

/** Settles with `print`, or a moment after the page has printed if `print` has not settled. */
function untilPrinted(print: Promise<void>): Promise<void> {
  return new Promise((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = () => {
      window.removeEventListener("afterprint", printed);
      clearTimeout(timer);
    };
    const done = () => {
      stop();
      resolve();
    };
    const printed = () => {
      timer ??= setTimeout(done, ANSWER_AFTER_PRINT_MS);
    };
    window.addEventListener("afterprint", printed);
    print.then(done, (failure: unknown) => {
      stop();
      reject(failure);
    });
  });
}

let printing: Promise<void> | null = null;

/**
 * Prints the page under the document title `title`, the dialog proposing `fileName` (without its
 * extension) for a PDF, on the paper of `layout` (the general print page without one), its
 * tables cut into pages. One print at a time: a print asked for while one is under way (a second
 * click on a print button) is that print, instead of a second layout for paper over the first.
 */
export function printOnPaper(title: string, fileName: string, layout?: PageLayout): Promise<void> {
  printing ??= printOnce(title, fileName, layout).finally(() => {
    printing = null;
  });
  return printing;
}

async function printOnce(title: string, fileName: string, layout?: PageLayout): Promise<void> {
  const previous = document.title;
  document.title = title;
  let leavePaper = () => {};
  try {
    const paper = await layOutForPaper(layout);
    leavePaper = paper.restore;
    // A page that could not be laid out for paper prints as it is, and the shell says why.
    await untilPrinted(printPage(layout, fileName, paper.fault ?? undefined));
  } finally {
    leavePaper();
    document.title = previous;
  }
}
