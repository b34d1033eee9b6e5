import { uiConfig } from "./config";

/**
 * The options of an age-division select: the first (value "") for every age, then one per
 * configured division by its key. `countOf` adds a count in parentheses (null: every age).
 */
export function DivisionOptions({
  allLabel = "ทุกรุ่น",
  countOf,
}: {
  allLabel?: string;
  countOf?: (key: string | null) => number;
}) {
  const withCount = (label: string, key: string | null) => (countOf ? `${label} (${countOf(key)})` : label);
  return (
    <>
      <option value="">{withCount(allLabel, null)}</option>
      {uiConfig.ageDivisions.map((d) => (
        <option key={d.key} value={d.key}>
          {withCount(d.label, d.key)}
        </option>
      ))}
    </>
  );
}
