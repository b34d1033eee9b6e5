import type { ReactNode } from "react";

export interface TypeTabsProps {
  types: string[];
  value: string;
  onChange: (type: string) => void;
  labelFor?: (type: string) => ReactNode;
  badge?: (type: string) => ReactNode;
}

/** The row of match-type tabs of a page; nothing at all for fewer than two types. */
export function TypeTabs({ types, value, onChange, labelFor, badge }: TypeTabsProps) {
  if (types.length < 2) return null;
  return (
    <div className="flex flex-wrap gap-2 border-b border-gray-200 print:hidden">
      {types.map((type) => (
        <button
          key={type}
          type="button"
          aria-pressed={type === value}
          onClick={() => onChange(type)}
          className={`-mb-px border-b-2 px-4 py-2 text-sm font-medium ${
            type === value ? "border-primary text-primary" : "border-transparent text-gray-700 hover:text-gray-900"
          }`}
        >
          {labelFor ? labelFor(type) : type}
          {badge && <span className="ml-2 text-xs text-gray-600">{badge(type)}</span>}
        </button>
      ))}
    </div>
  );
}
