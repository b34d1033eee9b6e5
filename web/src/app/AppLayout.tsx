import { useEffect, useRef, type ReactNode } from "react";
import { Link, useLocation } from "react-router-dom";
import { TournamentBar } from "../tournaments/TournamentBar";
import { UpdateBanner } from "../update/UpdateBanner";
import { PageWritesProvider, UnshownCloseWaitNotes } from "../widgets/CloseWaitNote";
import { useScrollKeys } from "../widgets/useScrollKeys";
import { sidebarLinks } from "./routes";
import { PrintingNote } from "./PrintingNote";
import { SidebarFooter } from "./SidebarFooter";
import { usePageChosenWhilePrinting } from "./usePageChosenWhilePrinting";

/**
 * The frame of every page of the main window: the sidebar on the left, and the main area with
 * the update banner and the tournament bar above the page block, and under them what a close of
 * the window waits for of a page that was left (a backup or an export is the page's write, not its
 * control's). On paper only the page block remains.
 */
export function AppLayout({ children }: { children: ReactNode }) {
  const main = useRef<HTMLElement>(null);
  const { pathname } = useLocation();
  // The document never scrolls, the main area does: a page that opens takes the focus into the
  // main area (unless it is there already), so PageDown, Space and End scroll the page at once
  // instead of going to the body or to the sidebar link that opened it.
  useEffect(() => {
    if (main.current && !main.current.contains(document.activeElement)) main.current.focus({ preventScroll: true });
  }, [pathname]);
  // Home, End and the page keys land where they go at once, also in lists that measure what they draw.
  useScrollKeys(main);
  // A page chosen while a print holds this one opens once it is printed; its link shows it is taken.
  const chosen = usePageChosenWhilePrinting();

  return (
    <PageWritesProvider>
      {/* The frame is exactly the window's size and clips whatever lies outside it (a clip, not a
          hidden overflow, which a focus or a script could still scroll), and the main area is the
          box that the page's absolutely placed boxes (hidden samples, measured lists) are placed in:
          such a box scrolls and is clipped with the page, and never makes the document scroll. */}
      <div className="relative flex h-screen overflow-clip bg-gray-100 print:block print:h-auto print:overflow-visible print:bg-white">
        <aside className="w-64 shrink-0 overflow-y-auto bg-primary p-6 text-white print:hidden">
          <h1 className="mb-8 text-2xl font-bold leading-tight">Tallyrook</h1>
          <nav className="space-y-4">
            {sidebarLinks.map((link) => (
              <Link
                key={link.to}
                to={link.to}
                aria-busy={chosen === link.to || undefined}
                className={`block rounded px-4 py-2 transition-colors hover:bg-secondary/80 ${
                  chosen === link.to ? "cursor-progress bg-secondary/80" : ""
                }`}
              >
                {link.label}
              </Link>
            ))}
          </nav>
          <SidebarFooter />
        </aside>
        <main ref={main} tabIndex={-1} className="relative flex-1 overflow-auto focus:outline-none print:static print:overflow-visible">
          <div className="print:hidden">
            <UpdateBanner />
            <TournamentBar />
            <UnshownCloseWaitNotes className="border-b border-gray-200 bg-white px-8 py-2 text-sm" />
          </div>
          <div className="p-8 print:p-0">{children}</div>
        </main>
      </div>
      <PrintingNote />
    </PageWritesProvider>
  );
}
