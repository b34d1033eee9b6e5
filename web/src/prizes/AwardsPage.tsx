import { useCallback, useEffect, useMemo } from "react";
import { uiConfig } from "../domain/config";
import type { DocumentName } from "../export/export-texts";
import { ExportMenu } from "../export/ExportMenu";
import { usePrintDocument } from "../export/useExportFlows";
import { PrintHeader } from "../export/PrintHeader";
import { errorText } from "../platform/error-text";
import { useTournaments } from "../tournaments/useTournaments";
import { TypeTabs } from "../widgets/TypeTabs";
import { usePersistedState } from "../widgets/usePersistedState";
import { awardCategories, divisionsApply, isScoredCategory } from "./award-categories";
import { withChange } from "./awards-changes";
import type { AwardsEditing, AwardsViewName } from "./awards-editing";
import { categoryRanking, categoryView, financeSheet } from "./awards-view";
import { AwardsPrints } from "./AwardsPrints";
import { AwardsSetupView } from "./AwardsSetupView";
import { AwardsWinnersView } from "./AwardsWinnersView";
import { GateInOneView } from "./GateInOneView";
import { ErrorBox, NoTournamentNotice, SaveButton, SaveState } from "./PageParts";
import { prizeSheetLabel } from "./prize-rows";
import { isCategoryCounts } from "./prize-sheets";
import { useAwardsData } from "./useAwardsData";
import { usePrizeFormulas } from "./usePrizeFormulas";
import { ALL_DIVISIONS, isPrintDivisions } from "./winner-rows";

const VIEWS: readonly AwardsViewName[] = ["winners", "setup", "gio"];
const isText = (value: unknown) => typeof value === "string";
const isCategory = (value: unknown) => typeof value === "string" && value !== "";
const isViewName = (value: unknown) => VIEWS.includes(value as AwardsViewName);

/** The awards page: each category's prize list, its Gate-in-One prizes and its winners. */
export function AwardsPage() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const page = useAwardsData(tournamentId);
  const formulas = usePrizeFormulas();
  const printDocument = usePrintDocument();
  const key = (name: string) => (tournamentId ? `awards:${tournamentId}:${name}` : null);
  const [storedDate, setDate] = usePersistedState<string>(key("date"), "", isText);
  const [storedCategory, setCategory] = usePersistedState<string>(key("type"), uiConfig.matchTypes[0] ?? "", isCategory);
  const [storedView, setView] = usePersistedState<AwardsViewName>(key("view"), "winners", isViewName);
  const [storedDivision, setDivision] = usePersistedState<string>(key("winner-division"), "", isText);
  const [counts, setCounts] = usePersistedState<Record<string, string>>(
    tournamentId ? `awards-category-count:${tournamentId}` : null,
    {},
    isCategoryCounts,
  );
  const [printDivisions, setPrintDivisions] = usePersistedState<string[]>(
    tournamentId ? `awards-print-divisions:${tournamentId}` : null,
    [ALL_DIVISIONS],
    isPrintDivisions,
  );

  const data = page.data;
  const categories = data ? awardCategories(uiConfig.matchTypes, data.configs) : [];
  const category = data ? (categories.includes(storedCategory) ? storedCategory : (categories[0] ?? "")) : storedCategory;
  const dates = data?.matchDates ?? [];
  const date = data ? (dates.includes(storedDate) ? storedDate : (dates[dates.length - 1] ?? "")) : storedDate;
  const scored = isScoredCategory(category);
  const viewName: AwardsViewName = storedView === "gio" && !scored ? "winners" : storedView;
  const division = divisionsApply(category) ? storedDivision : "";

  // The selection rules: what no longer exists is replaced, and kept so.
  useEffect(() => {
    if (!data) return;
    if (category !== storedCategory && category !== "") setCategory(category);
    if (date !== storedDate) setDate(date);
    if (viewName !== storedView) setView(viewName);
    if (division !== storedDivision) setDivision(division);
  });

  // The lists keep their identity through edits of the unsaved work: typing re-ranks nobody.
  const ranking = useMemo(
    () => (data ? categoryRanking(data, current, category, date) : () => null),
    [data?.athletes, data?.teams, data?.results, data?.practiceRounds, current, category, date],
  );
  const view = data
    ? categoryView(data, data.changes, data.stored.get(category) ?? [], ranking, category, date, counts[category])
    : null;
  const exportExtra = useCallback(() => (view && viewName === "winners" ? [financeSheet(view)] : []), [view, viewName]);

  if (!current) {
    return (
      <div>
        <h1 className="mb-6 text-3xl font-bold text-gray-900">รางวัล</h1>
        <NoTournamentNotice what="ดูรางวัล" />
      </div>
    );
  }

  const sheetLabel = view && view.severalSheets ? prizeSheetLabel(view.activeSheet) : null;
  const printTitle = {
    setup: `รายการรางวัล — ${category}` + (sheetLabel ? ` — ${sheetLabel}` : ""),
    gio: `รางวัล Gate in One — ${category}`,
    winners: `ประกาศผลการแข่งขัน — ${category}`,
  }[viewName];
  const exportTitle = {
    setup: `รายการรางวัล ${category}` + (sheetLabel ? ` ${sheetLabel}` : ""),
    gio: `รางวัล Gate in One ${category}`,
    winners: `รางวัล ${category}`,
  }[viewName];
  const subtitle = date ? `วันแข่ง ${date}` : undefined;

  const changedSet = new Set(page.changed);
  const editing: AwardsEditing | null = view && {
    view,
    page,
    set: (map, value) =>
      page.change((changes) => withChange(changes, map, category, value as never), map !== "activeSheets"),
    saveState: <SaveState saved={page.savedAt !== null} unsaved={page.changed} />,
    saveButton: (
      <SaveButton saving={page.saving} disabled={page.changed.length === 0} onSave={page.save} />
    ),
  };

  return (
    <div>
      <PrintHeader title={printTitle} subtitle={subtitle} />
      <div className="mb-4 flex flex-wrap items-center gap-3 print:hidden">
        <h1 className="mr-auto text-3xl font-bold text-gray-900">รางวัล</h1>
        <ExportMenu title={exportTitle} subtitle={subtitle} extraSheets={exportExtra} />
        <select
          aria-label="วันแข่ง"
          className="rounded border border-gray-300 bg-white px-2 py-1.5 text-sm"
          value={date}
          onChange={(e) => setDate(e.target.value)}
        >
          {dates.length === 0 ? (
            <option value="">ยังไม่มีวันแข่ง</option>
          ) : (
            dates.map((d) => (
              <option key={d} value={d}>
                วันแข่ง {d}
              </option>
            ))
          )}
        </select>
      </div>
      {page.error !== null && <ErrorBox text={page.error} />}

      {editing && view && (
        <>
          <TypeTabs
            types={categories}
            value={category}
            onChange={setCategory}
            badge={(type) => (changedSet.has(type) ? <span className="text-amber-700">•</span> : null)}
          />
          <div className={viewName === "winners" ? "print:!hidden" : "print:hidden"}>
            <ViewTabs
              value={viewName}
              scored={scored}
              onChange={setView}
              rowsMarked={page.marks.rows}
              gioMarked={page.marks.gio}
            />
            {viewName === "setup" && (
              <AwardsSetupView
                editing={editing}
                formulas={formulas}
                count={counts[category] ?? ""}
                setCount={(text) => setCounts((now) => ({ ...now, [category]: text }))}
              />
            )}
            {viewName === "gio" && scored && <GateInOneView editing={editing} date={date} />}
            {viewName === "winners" && (
              <AwardsWinnersView
                view={view}
                date={date}
                format={current.format}
                division={division}
                setDivision={setDivision}
                printDivisions={printDivisions}
                setPrintDivisions={setPrintDivisions}
                onShowGateInOne={() => setView("gio")}
                onPrint={() =>
                  void printAnnouncement(printDocument, {
                    tournament: current.name,
                    kind: [`ประกาศผล ${category}`, date],
                  }).then((failure) => failure !== null && page.setError(failure))
                }
              />
            )}
          </div>
          <AwardsPrints view={view} viewName={viewName} format={current.format} printDivisions={printDivisions} />
        </>
      )}
    </div>
  );
}

/** Prints the page as the document `name` with `print`; answers the failure text, if any. */
async function printAnnouncement(
  print: (name: DocumentName) => Promise<void>,
  name: DocumentName,
): Promise<string | null> {
  try {
    await print(name);
    return null;
  } catch (failure) {
    return errorText(failure);
  }
}

const VIEW_LABELS: Record<AwardsViewName, string> = {
  winners: "🏆 ผู้ได้รับรางวัล",
  setup: "✏️ สร้างรางวัล",
  gio: "⛳ รางวัล Gate in One",
};

function ViewTabs({
  value,
  scored,
  onChange,
  rowsMarked,
  gioMarked,
}: {
  value: AwardsViewName;
  scored: boolean;
  onChange: (view: AwardsViewName) => void;
  rowsMarked: boolean;
  gioMarked: boolean;
}) {
  const views = VIEWS.filter((v) => v !== "gio" || scored);
  return (
    <div role="tablist" className="my-4 flex flex-wrap gap-2">
      {views.map((v) => (
        <button
          key={v}
          type="button"
          role="tab"
          aria-selected={v === value}
          className={`rounded-full px-4 py-1.5 text-sm font-medium ${
            v === value ? "bg-primary text-white" : "bg-white text-gray-700 ring-1 ring-gray-300 hover:bg-gray-50"
          }`}
          onClick={() => onChange(v)}
        >
          {VIEW_LABELS[v]}
          {((v === "setup" && rowsMarked) || (v === "gio" && gioMarked)) && (
            <span className="ml-1 text-amber-700">•</span>
          )}
        </button>
      ))}
    </div>
  );
}
