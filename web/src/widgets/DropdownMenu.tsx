import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";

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

interface MenuPosition {
  top: number;
  right: number;
  /** The trigger's top edge: the menu opens above it when it does not fit below. */
  above: number;
  /** Set once the menu has been measured and moved to fit the window. */
  fitted?: { top: number; maxHeight?: number };
}

/** Room kept between the menu and the window's edges. */
const EDGE = 8;

/**
 * A button that opens a small menu of actions under its right edge, or above the button when it
 * does not fit below (and scrolling within itself when it fits neither way). The menu stays where
 * it opened: any scroll of the page, a resize, Escape or a press outside it closes it.
 */
export function DropdownMenu({ label, items, disabled = false, className }: DropdownMenuProps) {
  const [position, setPosition] = useState<MenuPosition | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const open = position !== null;

  useEffect(() => {
    if (!open) return;
    const close = () => {
      // Focus inside the menu would be lost with it: it goes back to the trigger.
      const hadFocus = menuRef.current?.contains(document.activeElement) ?? false;
      setPosition(null);
      if (hadFocus) triggerRef.current?.focus({ preventScroll: true });
    };
    const onMouseDown = (e: MouseEvent) => {
      const target = e.target as Node;
      if (menuRef.current?.contains(target) || triggerRef.current?.contains(target)) return;
      setPosition(null);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      setPosition(null);
      triggerRef.current?.focus();
    };
    document.addEventListener("mousedown", onMouseDown);
    document.addEventListener("keydown", onKeyDown);
    const onScroll = (e: Event) => {
      if (!menuRef.current?.contains(e.target as Node)) close();
    };
    document.addEventListener("scroll", onScroll, true);
    window.addEventListener("resize", close);
    return () => {
      document.removeEventListener("mousedown", onMouseDown);
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("scroll", onScroll, true);
      window.removeEventListener("resize", close);
    };
  }, [open]);

  const toggle = () => {
    if (open) {
      setPosition(null);
      return;
    }
    const box = triggerRef.current!.getBoundingClientRect();
    setPosition({ top: box.bottom + 4, right: document.documentElement.clientWidth - box.right, above: box.top - 4 });
  };

  // Measured before it is painted: a menu that would run off the bottom of the window moves.
  useLayoutEffect(() => {
    if (!position || position.fitted || !menuRef.current) return;
    const height = menuRef.current.offsetHeight;
    const bottom = window.innerHeight - EDGE;
    let fitted: MenuPosition["fitted"] = { top: position.top };
    if (position.top + height > bottom) {
      if (position.above - height >= EDGE) fitted = { top: position.above - height };
      else fitted = { top: EDGE, maxHeight: bottom - EDGE };
    }
    setPosition({ ...position, fitted });
  }, [position]);

  // The menu is off the screen before the action runs, so a print or a blocking question that
  // the action starts never shows it; focus is back on the trigger, where the action may move it.
  const run = (action: () => void) => {
    flushSync(() => setPosition(null));
    triggerRef.current?.focus({ preventScroll: true });
    action();
  };

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        className={className}
        onClick={toggle}
      >
        {label}
      </button>
      {position && (
        <div
          ref={menuRef}
          role="menu"
          className="fixed z-50 w-72 overflow-y-auto rounded-md border border-gray-200 bg-white py-1 shadow-lg"
          style={{
            top: position.fitted?.top ?? position.top,
            right: position.right,
            maxHeight: position.fitted?.maxHeight,
            visibility: position.fitted ? undefined : "hidden",
          }}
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
