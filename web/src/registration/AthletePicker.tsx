import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Athlete } from "../domain/records";
import { useFloatingBox } from "../widgets/useFloatingBox";
import { offeredAthletes, sexLabel, typedText } from "./athlete-picker";

export interface AthletePickerProps {
  /** The athletes that may be chosen, in the order to offer them. */
  athletes: readonly Athlete[];
  /** Id of the chosen athlete; empty text when none is chosen. */
  value: string;
  onChange: (id: string) => void;
  placeholder?: string;
  /** The box's accessible name; unlike the placeholder it stays when an athlete is chosen. */
  label: string;
  /** A note shown after an athlete in the list; an empty note shows nothing. */
  noteFor?: (athlete: Athlete) => string;
}

/**
 * Chooses one athlete by typing part of a name, province or match type, then Enter or a click.
 * While the list is open the box shows the query; closed, it shows the chosen athlete's name.
 */
export function AthletePicker({
  athletes,
  value,
  onChange,
  placeholder = "พิมพ์ชื่อเพื่อค้นหา...",
  label,
  noteFor,
}: AthletePickerProps) {
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const frame = useRef<HTMLDivElement>(null);
  const list = useFloatingBox("bottom-start", 4, { sameWidth: true, maxHeight: 288 });

  const chosen = value === "" ? undefined : athletes.find((a) => a.id === value);
  const offered = offeredAthletes(athletes, query);

  // The highlight starts again at the top whenever the query changes or the list opens or closes.
  useEffect(() => setHighlight(0), [query, open]);

  const close = () => {
    setOpen(false);
    setQuery("");
  };

  useEffect(() => {
    if (!open) return;
    const onMouseDown = (e: MouseEvent) => {
      if (!frame.current?.contains(e.target as Node)) close();
    };
    document.addEventListener("mousedown", onMouseDown);
    return () => document.removeEventListener("mousedown", onMouseDown);
  }, [open]);

  const choose = (athlete: Athlete) => {
    onChange(athlete.id);
    setQuery("");
    setOpen(false);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (!open) {
      if (e.key === "ArrowDown" || e.key === "Enter") {
        e.preventDefault();
        setOpen(true);
      }
      return;
    }
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setHighlight((h) => Math.min(h + 1, Math.max(offered.length - 1, 0)));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setHighlight((h) => Math.max(h - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      const athlete = offered[highlight];
      if (athlete) choose(athlete);
    } else if (e.key === "Escape") {
      close();
    }
  };

  return (
    <div ref={frame} className="relative max-w-sm flex-1">
      <input
        ref={list.setOpener}
        type="text"
        autoComplete="off"
        aria-label={label}
        value={open ? query : chosen?.name ?? ""}
        placeholder={chosen?.name ?? placeholder}
        onFocus={() => setOpen(true)}
        // Focus leaving the box (Tab) closes the list as a press outside does; a press inside
        // the list keeps the focus in the box.
        onBlur={close}
        onChange={(e) => {
          // While closed the box shows the chosen name: only what is typed now is the query.
          setQuery(open ? e.target.value : typedText(chosen?.name ?? "", e.target.value));
          setOpen(true);
        }}
        onKeyDown={onKeyDown}
        className={`w-full rounded border border-gray-300 bg-white px-3 py-1.5 text-sm focus:outline-none focus:ring-2 focus:ring-primary ${
          chosen && !open ? "pr-8" : ""
        }`}
      />
      {chosen && !open && (
        <button
          type="button"
          aria-label="ล้างการเลือก"
          onClick={() => onChange("")}
          className="absolute inset-y-0 right-0 px-2 text-sm text-gray-500 hover:text-gray-700"
        >
          ✕
        </button>
      )}
      {open && (
        <div
          ref={list.setBox}
          role="listbox"
          aria-label={label}
          onMouseDown={(e) => e.preventDefault()}
          className="z-30 overflow-y-auto rounded border border-gray-200 bg-white py-1 text-sm shadow-lg"
          style={list.style}
        >
          {offered.length === 0 ? (
            <div className="px-3 py-2 text-gray-500">ไม่พบนักกีฬาที่ตรงกับ "{query}"</div>
          ) : (
            offered.map((athlete, i) => {
              const lit = i === highlight;
              const note = noteFor?.(athlete) ?? "";
              return (
                <div
                  key={athlete.id}
                  role="option"
                  aria-selected={lit}
                  onMouseEnter={() => setHighlight(i)}
                  onClick={() => choose(athlete)}
                  className={`cursor-pointer px-3 py-1.5 ${lit ? "bg-primary text-white" : "hover:bg-gray-100"} ${
                    athlete.id === value ? "font-semibold" : ""
                  }`}
                >
                  {athlete.name}{" "}
                  <span className={lit ? "text-white/75" : "text-gray-500"}>
                    ({sexLabel(athlete.sex)}){note !== "" && ` — ${note}`}
                  </span>
                </div>
              );
            })
          )}
        </div>
      )}
    </div>
  );
}
