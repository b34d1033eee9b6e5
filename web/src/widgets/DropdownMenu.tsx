import { useEffect, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { useFloatingBox } from "./useFloatingBox";

export interface DropdownMenuItem {
  key: string;
  icon?: string;
  label: string;
  hint?: string;
  onSelect: () => void;
  /** When given, the item's row gets a "✕" button that runs it (the menu asks nothing itself). */
  onDelete?: () => void;
  separatorBefore?: boolean;
}

export interface DropdownMenuProps {
  label: ReactNode;
  items: DropdownMenuItem[];
  disabled?: boolean;
  className?: string;
}

/**
 * A button that opens a small menu of actions under its right edge, or above the button when it
 * fits better there, always inside the window (scrolling within itself when it is taller than
 * the room it has). The menu stays where it opened: any scroll of the page, a resize, Escape or a
 * press outside it closes it.
 */
export function DropdownMenu({ label, items, disabled = false, className }: DropdownMenuProps) {
  const [open, setOpen] = useState(false);
  const { setOpener, setBox, opener, box, style } = useFloatingBox("bottom-end", 4);

  useEffect(() => {
    if (!open) return;
    const close = () => {
      // Focus inside the menu would be lost with it: it goes back to the trigger.
      const hadFocus = box.current?.contains(document.activeElement) ?? false;
      setOpen(false);
      if (hadFocus) opener.current?.focus({ preventScroll: true });
    };
    const onMouseDown = (e: MouseEvent) => {
      const target = e.target as Node;
      if (box.current?.contains(target) || opener.current?.contains(target)) return;
      setOpen(false);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      setOpen(false);
      opener.current?.focus();
    };
    document.addEventListener("mousedown", onMouseDown);
    document.addEventListener("keydown", onKeyDown);
    const onScroll = (e: Event) => {
      if (!box.current?.contains(e.target as Node)) close();
    };
    document.addEventListener("scroll", onScroll, true);
    window.addEventListener("resize", close);
    return () => {
      document.removeEventListener("mousedown", onMouseDown);
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("scroll", onScroll, true);
      window.removeEventListener("resize", close);
    };
  }, [open, opener, box]);

  // The menu is off the screen before the action runs, so a print or a blocking question that
  // the action starts never shows it; focus is back on the trigger, where the action may move it.
  const run = (action: () => void) => {
    flushSync(() => setOpen(false));
    opener.current?.focus({ preventScroll: true });
    action();
  };

  return (
    <>
      <button
        ref={setOpener}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        className={className}
        onClick={() => setOpen(!open)}
      >
        {label}
      </button>
      {open && (
        <div
          ref={setBox}
          role="menu"
          className="z-50 w-72 overflow-y-auto rounded-md border border-gray-200 bg-white py-1 shadow-lg"
          style={style}
        >
          {items.map((item) => (
            <div
              key={item.key}
              className={`flex items-stretch hover:bg-gray-100 ${
                item.separatorBefore ? "mt-1 border-t border-gray-100 pt-1" : ""
              }`}
            >
              <button
                type="button"
                role="menuitem"
                className="flex flex-1 items-start gap-3 px-4 py-2 text-left"
                onClick={() => run(item.onSelect)}
              >
                {item.icon && <span className="text-lg leading-6">{item.icon}</span>}
                <span className="flex-1">
                  <span className="block text-sm font-medium text-gray-800">{item.label}</span>
                  {item.hint && <span className="block text-xs text-gray-500">{item.hint}</span>}
                </span>
              </button>
              {item.onDelete && (
                <button
                  type="button"
                  aria-label={`ลบ ${item.label}`}
                  className="px-3 text-red-500 hover:text-red-700"
                  onClick={() => run(item.onDelete!)}
                >
                  ✕
                </button>
              )}
            </div>
          ))}
        </div>
      )}
    </>
  );
}
