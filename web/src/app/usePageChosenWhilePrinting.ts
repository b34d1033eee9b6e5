// A print holds the page it was pressed on until the engine has printed it (paper/print.ts): a
// link pressed meanwhile (another page in the sidebar, a link on the page) does not open its page
// under the print, which would then print that page under the first one's name. The page chosen
// opens once the print lets the page go; until then the link shows that it was taken.
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { pageHeldForPrint, whenPageFree } from "../paper/print";

/** The program's own address that a click on a link goes to, or null for any other click. */
function addressOf(event: MouseEvent): string | null {
  if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return null;
  const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
  if (!(link instanceof HTMLAnchorElement) || (link.target !== "" && link.target !== "_self")) return null;
  const url = new URL(link.href);
  return url.origin === window.location.origin ? url.pathname + url.search + url.hash : null;
}

/**
 * Holds back the page chosen by a link while a print holds the page, and opens the last one
 * chosen once it lets go. Answers that page's address meanwhile, else null.
 */
export function usePageChosenWhilePrinting(): string | null {
  const navigate = useNavigate();
  // The listener stays for the page's life: the page chosen opens with the router as it is then.
  const navigateNow = useRef(navigate);
  useEffect(() => {
    navigateNow.current = navigate;
  }, [navigate]);
  const [chosen, setChosen] = useState<string | null>(null);
  const latest = useRef<string | null>(null);
  useEffect(() => {
    let mounted = true;
    const open = () => {
      const to = latest.current;
      latest.current = null;
      if (!mounted || to === null) return;
      setChosen(null);
      navigateNow.current(to);
    };
    // Before the link's own handler, which leaves a click whose default is prevented alone.
    const onClick = (event: MouseEvent) => {
      if (!pageHeldForPrint() || event.defaultPrevented) return;
      const to = addressOf(event);
      if (to === null) return;
      event.preventDefault();
      if (latest.current === null) whenPageFree(open);
      latest.current = to;
      setChosen(to);
    };
    document.addEventListener("click", onClick, true);
    return () => {
      mounted = false;
      document.removeEventListener("click", onClick, true);
    };
  }, []);
  return chosen;
}
