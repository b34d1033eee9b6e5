// A calendar date box: its value is the date as YYYY-MM-DD, or "" while it holds none.
//
// WebKitGTK draws an empty date input with today's date in grey, so a box without a date
// looked filled; and it opens its calendar as a popup on a click into the box, which takes the
// keyboard and the pointer: digits typed meanwhile go nowhere, and after a pick the popup stays
// open and swallows the next click on the page. Here an empty box shows nothing until it has
// the focus (index.css), a click into the box only places the caret for typing, and the
// calendar opens from the button beside it; picking a day there closes it at once.
import { useEffect, useRef } from "react";

export interface DateInputProps {
  value: string;
  onChange: (value: string) => void;
  /** The box's accessible name. */
  label: string;
  /** Classes of the wrapper around the box and its button (its width, for one). */
  className?: string;
}

export const CALENDAR_BUTTON_LABEL = "เลือกวันที่จากปฏิทิน";

export function DateInput({ value, onChange, label, className = "" }: DateInputProps) {
  const input = useRef<HTMLInputElement>(null);
  // The calendar was opened from the button and may still be up.
  const picking = useRef(false);

  useEffect(() => {
    const box = input.current;
    if (!box) return;
    // A day picked in the calendar commits at once (a typed date only when the box is left).
    // The popup closes when its box loses the focus, so the box takes it and gives it up again.
    const picked = () => {
      if (!picking.current) return;
      picking.current = false;
      box.focus();
      box.blur();
    };
    box.addEventListener("change", picked);
    return () => box.removeEventListener("change", picked);
  }, []);

  const openCalendar = () => {
    const box = input.current;
    if (!box) return;
    picking.current = true;
    try {
      box.showPicker();
    } catch {
      // An engine without the calendar: the date is typed.
      picking.current = false;
      box.focus();
    }
  };

  return (
    <div className={`flex ${className}`}>
      <input
        ref={input}
        type="date"
        aria-label={label}
        className="min-w-0 flex-1 rounded-l border border-gray-300 bg-white px-2 py-1.5 text-sm focus:outline-none focus:ring-2 focus:ring-primary"
        data-empty={value === "" ? "" : undefined}
        value={value}
        onClick={(event) => event.preventDefault()}
        onFocus={() => (picking.current = false)}
        onChange={(event) => onChange(event.target.value)}
      />
      <button
        type="button"
        aria-label={CALENDAR_BUTTON_LABEL}
        title={CALENDAR_BUTTON_LABEL}
        className="rounded-r border border-l-0 border-gray-300 bg-white px-2 text-sm hover:bg-gray-50"
        onClick={openCalendar}
      >
        📅
      </button>
    </div>
  );
}
