import { useEffect, useMemo, useState, type KeyboardEvent } from "react";
import { useFloatingBox } from "../widgets/useFloatingBox";
import { resolveProvince, suggestProvinces } from "./provinces";

export interface ProvinceInputProps {
  /** The text shown; owned by the parent. */
  value: string;
  onChange: (text: string) => void;
  className?: string;
  /** Id of the text box, for a label outside it. */
  id?: string;
}

const isBlank = (text: string) => text.trim() === "";

/** A border shade such as border-gray-300: the stylesheet puts it after the amber one. */
const BORDER_SHADE = /^border-[a-z]+-\d{2,3}$/;

/**
 * The box's classes: the caller's, and while the warning shows the amber border in place of
 * any border shade the caller gave (which would otherwise win by its place in the stylesheet).
 */
function boxClasses(className: string, warn: boolean): string {
  if (!warn) return className;
  const own = className.split(/\s+/).filter((c) => c !== "" && !BORDER_SHADE.test(c));
  return [...own, "border-amber-400"].join(" ");
}

/**
 * A province text box with a suggestion list. It reports what the user types, and the
 * canonical province name when the user picks a suggestion or leaves a box whose text names
 * one province.
 */
export function ProvinceInput({ value, onChange, className = "", id }: ProvinceInputProps) {
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const list = useFloatingBox("bottom-start", 4, { sameWidth: true, maxHeight: 240 });
  const suggestions = useMemo(() => suggestProvinces(value), [value]);
  const resolved = useMemo(() => resolveProvince(value), [value]);
  const warn = !open && !isBlank(value) && resolved === null;

  useEffect(() => setHighlight(0), [value, open]);

  const pick = (name: string) => {
    onChange(name);
    setOpen(false);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (!open) {
      if (e.key === "ArrowDown") {
        e.preventDefault();
        setOpen(true);
      }
      return;
    }
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setHighlight((h) => Math.min(h + 1, Math.max(suggestions.length - 1, 0)));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setHighlight((h) => Math.max(h - 1, 0));
    } else if (e.key === "Enter" || e.key === "Tab") {
      if (e.key === "Enter") e.preventDefault();
      const name = suggestions[highlight];
      if (name !== undefined && !isBlank(value)) pick(name);
      else setOpen(false);
    } else if (e.key === "Escape") {
      setOpen(false);
    }
  };

  const onBlur = () => {
    setOpen(false);
    if (resolved !== null) {
      if (resolved !== value) onChange(resolved);
    } else if (!isBlank(value) && suggestions.length === 1) {
      onChange(suggestions[0]);
    }
  };

  return (
    <div>
      <input
        ref={list.setOpener}
        id={id}
        type="text"
        name="province"
        autoComplete="off"
        placeholder="พิมพ์ชื่อจังหวัด เช่น เชียง..."
        value={value}
        onChange={(e) => {
          onChange(e.target.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onBlur={onBlur}
        onKeyDown={onKeyDown}
        className={boxClasses(className, warn)}
      />
      {open && !isBlank(value) && (
        <div
          ref={list.setBox}
          role="listbox"
          aria-label="จังหวัด"
          className="z-30 overflow-y-auto rounded border border-gray-200 bg-white py-1 text-sm shadow-lg"
          style={list.style}
        >
          {suggestions.length === 0 ? (
            <div className="px-3 py-2 text-gray-500">ไม่พบจังหวัดที่ตรงกับ "{value}"</div>
          ) : (
            suggestions.map((name, i) => (
              <button
                key={name}
                type="button"
                role="option"
                aria-selected={i === highlight}
                tabIndex={-1}
                onMouseDown={(e) => e.preventDefault()}
                onMouseEnter={() => setHighlight(i)}
                onClick={() => pick(name)}
                className={`block w-full px-3 py-1.5 text-left ${
                  i === highlight ? "bg-primary text-white" : "hover:bg-gray-100"
                }`}
              >
                {name}
              </button>
            ))
          )}
        </div>
      )}
      {warn && <p className="mt-1 text-xs text-amber-700">ไม่ตรงกับชื่อจังหวัดใด — เลือกจากรายการ</p>}
    </div>
  );
}
