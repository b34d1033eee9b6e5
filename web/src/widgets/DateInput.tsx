// A calendar date box: its value is the date as YYYY-MM-DD, or "" while it holds none.
//
// The box is a text field that shows and takes the date the Thai way, day/month/Buddhist-era
// year, whatever the machine's locale (an engine's own date input follows the locale, and
// WebKitGTK's calendar popup takes no keyboard and closes on the first month step). Its calendar
// belongs to the page: it opens from the button beside the box (or ArrowDown in the box), moves
// months without picking a day, and works by keyboard: arrows by day, PageUp/PageDown by month,
// Shift with them by year, Home/End to the week's ends, Enter picks, Escape closes; both give
// the focus back to the box.
import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { DayPicker } from "react-day-picker";
import { th } from "react-day-picker/locale";
import { isoDate, localDate, readThaiDate, thaiDateText, thaiFullDate, thaiMonthYear } from "../domain/dates";
import { useFloatingBox } from "./useFloatingBox";

export interface DateInputProps {
  value: string;
  onChange: (value: string) => void;
  /** The box's accessible name. */
  label: string;
  /** Classes of the wrapper around the box and its button (its width, for one). */
  className?: string;
}

export const CALENDAR_BUTTON_LABEL = "เลือกวันที่จากปฏิทิน";
export const CALENDAR_LABEL = "ปฏิทิน";
export const DATE_PLACEHOLDER = "วว/ดด/ปปปป";
export const BAD_DATE_TEXT = "วันที่ไม่ถูกต้อง — พิมพ์ วัน/เดือน/ปี พ.ศ. เช่น 21/03/2568";

// The calendar speaks Thai with Buddhist-era years, in its captions and to assistive technology.
const CALENDAR_FORMATTERS = { formatCaption: (month: Date) => thaiMonthYear(month) };
const CALENDAR_LABELS = {
  labelGrid: (month: Date) => thaiMonthYear(month),
  labelDayButton: (day: Date, modifiers: { today?: boolean; selected?: boolean }) =>
    `${modifiers.today ? "วันนี้, " : ""}${thaiFullDate(day)}${modifiers.selected ? ", เลือกแล้ว" : ""}`,
};

export function DateInput({ value, onChange, label, className = "" }: DateInputProps) {
  // The text in the box and the value it was shown for: a partly typed date is kept while the
  // value stays the same, and a new value from outside (a form emptied after saving) replaces it.
  const [shown, setShown] = useState(() => ({ value, text: thaiDateText(value) }));
  let text = shown.text;
  if (shown.value !== value) {
    text = (readThaiDate(shown.text) ?? "") === value ? shown.text : thaiDateText(value);
    setShown({ value, text });
  }
  const [open, setOpen] = useState(false);
  // Whether a text that names no date is to be reported: once the box is left or its form is
  // sent, until the text changes again.
  const [report, setReport] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLInputElement | null>(null);
  const errorId = useId();
  const calendarBox = useFloatingBox("bottom-start", 4);
  // What is wrong with the text floats under the box: a line pushed into the page as the box is
  // left would move a button under the pointer that is pressing it.
  const noteBox = useFloatingBox("bottom-start", 4);
  const setNoteOpener = noteBox.setOpener;
  const setBoxElement = useCallback(
    (element: HTMLInputElement | null) => {
      box.current = element;
      setNoteOpener(element);
    },
    [setNoteOpener],
  );

  const date = readThaiDate(text);
  // A text that names no date keeps its form from being sent and says what is wrong once the box
  // is left; the value meanwhile is "", as for an empty box.
  const bad = text.trim() !== "" && date === null;
  useEffect(() => box.current?.setCustomValidity(bad ? BAD_DATE_TEXT : ""), [bad]);

  const type = (typed: string) => {
    setReport(false);
    const next = readThaiDate(typed) ?? "";
    setShown({ value: next, text: typed });
    if (next !== value) onChange(next);
  };

  const close = () => {
    setOpen(false);
    box.current?.focus();
  };

  const pick = (day: Date) => {
    const picked = isoDate(day);
    setShown({ value: picked, text: thaiDateText(picked) });
    if (picked !== value) onChange(picked);
    close();
  };

  // A press elsewhere or focus moving elsewhere closes the calendar.
  useEffect(() => {
    if (!open) return;
    const outside = (e: Event) => {
      if (!wrapper.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", outside);
    document.addEventListener("focusin", outside);
    return () => {
      document.removeEventListener("mousedown", outside);
      document.removeEventListener("focusin", outside);
    };
  }, [open]);

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape" && open) {
      e.preventDefault();
      close();
    } else if (e.key === "ArrowDown" && e.target === box.current && !open) {
      e.preventDefault();
      setOpen(true);
    }
  };

  const selected = date === null ? undefined : localDate(date) ?? undefined;
  const showError = bad && report;

  return (
    <div ref={wrapper} className={`flex ${className}`} onKeyDown={onKeyDown}>
      <input
        ref={setBoxElement}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        aria-label={label}
        aria-invalid={showError || undefined}
        aria-describedby={showError ? errorId : undefined}
        placeholder={DATE_PLACEHOLDER}
        className={`w-32 min-w-0 flex-1 rounded-l border bg-white px-2 py-1.5 text-sm focus:outline-none focus:ring-2 focus:ring-primary ${
          showError ? "border-red-500" : "border-gray-300"
        }`}
        value={text}
        onChange={(e) => type(e.target.value)}
        onInvalid={(e) => {
          // The form was sent: the box says what is wrong itself, in place of the engine's bubble.
          e.preventDefault();
          setReport(true);
          box.current?.focus();
        }}
        onBlur={() => {
          setReport(true);
          // A typed date takes the form the box shows ("21032568" becomes "21/03/2568").
          if (date !== null) setShown({ value, text: thaiDateText(date) });
        }}
      />
      <button
        ref={calendarBox.setOpener}
        type="button"
        aria-label={CALENDAR_BUTTON_LABEL}
        aria-haspopup="dialog"
        aria-expanded={open}
        // Its tooltip would stand over the open calendar's month, under the pointer that opened it.
        title={open ? undefined : CALENDAR_BUTTON_LABEL}
        className="rounded-r border border-l-0 border-gray-300 bg-white px-2 text-sm hover:bg-gray-50"
        onClick={() => (open ? close() : setOpen(true))}
      >
        📅
      </button>
      {showError && (
        <p
          ref={noteBox.setBox}
          id={errorId}
          className="pointer-events-none z-50 w-72 rounded border border-red-200 bg-red-50 px-2 py-1 text-xs text-red-700 shadow"
          style={noteBox.style}
        >
          {BAD_DATE_TEXT}
        </p>
      )}
      {open && (
        <div
          ref={calendarBox.setBox}
          role="dialog"
          aria-label={CALENDAR_LABEL}
          className="date-calendar z-50 overflow-auto rounded-lg border border-gray-200 bg-white p-2 shadow-xl"
          style={calendarBox.style}
        >
          <DayPicker
            mode="single"
            required
            autoFocus
            locale={th}
            selected={selected}
            defaultMonth={selected ?? new Date()}
            onSelect={pick}
            formatters={CALENDAR_FORMATTERS}
            labels={CALENDAR_LABELS}
          />
        </div>
      )}
    </div>
  );
}
