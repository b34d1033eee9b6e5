import { useCallback, useSyncExternalStore } from "react";
import { MENU_BUSY_LABEL } from "../export/export-texts";
import { PRINT_HOLD, pageHeldForPrint } from "../paper/print";
import { CloseWaitNote } from "../widgets/CloseWaitNote";
import { useCloseWaitLines } from "../widgets/useCloseWait";

/**
 * While a print holds the page, the window says so over whatever it shows (the page laid out for
 * paper, in white), with what a close of the window waits for: the page's own lines stand in
 * parts that do not show then. On screen only: it is never printed, and takes no room in the page.
 */
export function PrintingNote() {
  const held = useSyncExternalStore(
    useCallback((changed: () => void) => {
      window.addEventListener(PRINT_HOLD, changed);
      return () => window.removeEventListener(PRINT_HOLD, changed);
    }, []),
    pageHeldForPrint,
  );
  const lines = useCloseWaitLines();
  if (!held) return null;
  return (
    <div data-screen-only className="fixed inset-x-0 top-0 z-50 border-b border-gray-300 bg-white px-8 py-2 text-sm shadow">
      <p role="status" className="font-semibold text-gray-800">
        {MENU_BUSY_LABEL}
      </p>
      {lines.map((line) => (
        <CloseWaitNote key={line?.text} line={line} />
      ))}
    </div>
  );
}
