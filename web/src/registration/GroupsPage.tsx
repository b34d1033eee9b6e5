import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { uiConfig } from "../domain/config";
import { startCourseOf } from "../domain/course";
import { thaiLongDate } from "../domain/dates";
import { allMatchTypes, scoringKindOf } from "../domain/match-types";
import type { GroupEntry } from "../domain/records";
import { ExportMenu } from "../export/ExportMenu";
import { usePrintDocument } from "../export/useExportFlows";
import { errorText } from "../platform/error-text";
import { pageRule } from "../paper/page-layout";
import { messageDialog } from "../platform/platform";
import { useTournaments } from "../tournaments/useTournaments";
import { DropdownMenu, type DropdownMenuItem } from "../widgets/DropdownMenu";
import { dropRestOfPress } from "../widgets/rest-of-press";
import { TypeTabs } from "../widgets/TypeTabs";
import { usePersistedState } from "../widgets/usePersistedState";
import { useDrawnItems } from "../widgets/useDrawnRows";
import {
  addGroup,
  buildTabView,
  deleteQuestion,
  groupingTabs,
  rangeText,
  removeGroup,
  renameGroup,
  selectedTab,
  sexShort,
  sexText,
  tabLabel,
  unplacedInDivision,
  pairMemberNames,
  type NumberedGroup,
  type SideView,
  type TabView,
} from "./grouping-logic";
import { countsText, scoreCardGroups, scoreCardTitle } from "./grouping-print";
import { GroupCard, type RenameState } from "./GroupsPageCard";
import { useGroupsPageData } from "./GroupsPageData";
import { GroupsPageLists } from "./GroupsPageLists";
import { CARDS_PAGE } from "./score-card-geometry";
import { ScoreCardSet } from "./ScoreCardSet";
import { SignInSheet } from "./SignInSheet";

type PrintMode = "cards" | "sign-in" | null;

const isText = (value: unknown) => typeof value === "string";

const SIGN_IN_HINT = "รายชื่อตามกลุ่มแบบเดียวกับ Export PDF เพิ่มช่องลายมือชื่อ — เลือก Save as PDF หรือเครื่องพิมพ์";
const CARDS_HINT = "ใบบันทึกคะแนน A4 แนวนอน กลุ่มละ 2 ใบ (ใบละคอร์ส) พิมพ์ชื่อผู้เล่นให้ — เลือก Save as PDF หรือเครื่องพิมพ์";
const CARDS_PAGE_RULE = pageRule(CARDS_PAGE);

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** The grouping page: players placed into play groups by hand, per tab, every edit saved at once. */
export function GroupsPage() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const data = useGroupsPageData(tournamentId);
  const [storedTab, setStoredTab] = usePersistedState<string>(
    tournamentId ? `groups:${tournamentId}:type` : null,
    uiConfig.matchTypes[0] ?? "",
    isText,
  );
  const [renaming, setRenaming] = useState<RenameState | null>(null);
  const [printMode, setPrintMode] = useState<PrintMode>(null);
  const cardsDrawn = useRef<() => void>(() => {});
  const onCardsDrawn = useCallback(() => cardsDrawn.current(), []);
  const printDocument = usePrintDocument();

  const types = allMatchTypes(data.athletes);
  const tabs = groupingTabs(types);
  const type = selectedTab(tabs, storedTab);
  const view = buildTabView({
    type,
    firstType: tabs.firstType,
    athletes: data.athletes,
    teams: data.teams,
    stored: data.groupsByType.get(type) ?? [],
  });
  const hasMembers = view.groups.some((group) => group.athleteIds.length > 0);

  // Every edit is saved as it is made. The rest of the press that made it goes nowhere: the
  // second click of a double click would add a second group, or hit the group, player or menu
  // entry that the edit moved under the pointer.
  const apply = (next: GroupEntry[] | null) => {
    dropRestOfPress();
    if (next && data.ready) data.save(type, next);
  };

  const addGroupOn = (side: SideView, ageDivision: string | null) =>
    apply(
      addGroup(view.groups, { startCourse: startCourseOf(current, side.sex ?? "male"), sex: side.sex, ageDivision }),
    );

  const deleteGroup = (entry: NumberedGroup) => {
    if (entry.size > 0 && !window.confirm(deleteQuestion(entry, view.range))) return;
    apply(removeGroup(view.groups, entry.index));
  };

  // Enter or Escape closes the field, and the blur that follows must not commit a second time:
  // the first end clears the ref at once.
  const renameRef = useRef(renaming);
  renameRef.current = renaming;
  const endRename = (commit: boolean) => {
    const state = renameRef.current;
    if (!state) return;
    renameRef.current = null;
    setRenaming(null);
    if (commit) apply(renameGroup(view.groups, state.index, state.text));
  };

  // The page's sheets are drawn for their print and taken away once it has printed, through the
  // same print flow as every print (a second press while it runs is that print).
  const print = async (mode: Exclude<PrintMode, null>) => {
    if (!current) return;
    const what = mode === "cards" ? `ใบบันทึกคะแนน ${type}` : `ใบลงทะเบียนผู้มาแข่งขัน ${view.label}`;
    const drawSheets = async () => {
      // The score cards are drawn a part at a time (ScoreCardSet): the print waits for the last.
      const drawn = mode === "cards" ? new Promise<void>((resolve) => (cardsDrawn.current = resolve)) : null;
      setPrintMode(mode);
      await drawn;
      await nextFrame();
      await nextFrame();
      return () => setPrintMode(null);
    };
    try {
      await printDocument({ tournament: current.name, kind: [what] }, mode === "cards" ? CARDS_PAGE : undefined, drawSheets);
    } catch (cause) {
      void messageDialog(errorText(cause));
    }
  };

  return (
    <div>
      <div className="print:hidden">
        <div className="mb-6 flex flex-wrap items-center gap-3">
          <h1 className="mr-auto text-3xl font-bold text-gray-900">จัดกลุ่ม</h1>
          {current && (
            <>
              <button
                type="button"
                className="rounded bg-white px-3 py-2 text-sm font-medium text-gray-800 shadow-sm ring-1 ring-gray-300 hover:bg-gray-50 disabled:opacity-40"
                title={SIGN_IN_HINT}
                disabled={view.placed.size === 0}
                onClick={() => void print("sign-in")}
              >
                🖨️ ใบลงทะเบียนผู้มาแข่งขัน
              </button>
              <button
                type="button"
                className="rounded bg-white px-3 py-2 text-sm font-medium text-gray-800 shadow-sm ring-1 ring-gray-300 hover:bg-gray-50 disabled:opacity-40"
                title={CARDS_HINT}
                disabled={!hasMembers}
                onClick={() => void print("cards")}
              >
                🖨️ ใบบันทึกคะแนน
              </button>
              <div className="flex flex-col items-end">
                <ExportMenu
                  title={view.label}
                  subtitle={countsText(view.groups.length, view.placed.size)}
                  formats={["pdf", "csv", "excel"]}
                />
              </div>
            </>
          )}
        </div>

        <TypeTabs
          types={tabs.tabs}
          value={type}
          onChange={setStoredTab}
          labelFor={(t) => tabLabel(t, tabs.firstType)}
          badge={(t) => `${data.groupsByType.get(t)?.length ?? 0} กลุ่ม`}
        />

        {data.error !== null && (
          <div className="my-4 rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700">
            {data.error}
          </div>
        )}

        {!current ? (
          <p className="mt-6 rounded bg-white p-6 text-gray-600 shadow-sm">
            กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนจัดกลุ่ม (แถบด้านบน → "จัดการ")
          </p>
        ) : data.ready ? (
          <TabBody
            view={view}
            types={types}
            renaming={renaming}
            setRenaming={setRenaming}
            endRename={endRename}
            addGroupOn={addGroupOn}
            deleteGroup={deleteGroup}
            apply={apply}
          />
        ) : null}
      </div>

      {current && data.ready && <GroupsPageLists view={view} teams={data.teams} hidden={printMode !== null} />}

      {printMode === "cards" && current && (
        <div className="hidden print:block" data-print-mode="cards">
          <style>{CARDS_PAGE_RULE}</style>
          <ScoreCardSet
            groups={scoreCardGroups(view)}
            title={scoreCardTitle(current)}
            matchType={type}
            date={thaiLongDate(current.eventDate)}
            gates={uiConfig.gates}
            minRows={view.range.max}
            namesPerRow={view.pairTab ? 2 : 1}
            onDrawn={onCardsDrawn}
          />
        </div>
      )}
      {printMode === "sign-in" && current && (
        <div className="hidden print:block" data-print-mode="sign-in">
          <SignInSheet view={view} eventDate={current.eventDate} />
        </div>
      )}
    </div>
  );
}

interface TabBodyProps {
  view: TabView;
  types: string[];
  renaming: RenameState | null;
  setRenaming(state: RenameState | null): void;
  endRename(commit: boolean): void;
  addGroupOn(side: SideView, ageDivision: string | null): void;
  deleteGroup(entry: NumberedGroup): void;
  apply(next: GroupEntry[] | null): void;
}

function TabBody({ view, types, renaming, setRenaming, endRename, addGroupOn, deleteGroup, apply }: TabBodyProps) {
  const range = rangeText(view.range);
  const noPlayersTypes = view.pairTab
    ? [view.type]
    : [view.firstType, ...types.filter((t) => t !== view.firstType && scoringKindOf(t).kind === "team")];
  return (
    <div className="mt-4">
      <p className="mb-4 text-sm text-gray-700">
        จัดแล้ว <b>{view.placed.size}</b> / {view.eligible.length} คน · {view.groups.length} กลุ่ม (กลุ่มละ {range})
        {view.outOfRangeCount > 0 && (
          <span className="text-amber-700">
            {" "}
            · {view.outOfRangeCount} กลุ่มจำนวนคนยังไม่อยู่ในช่วง {range}
          </span>
        )}
      </p>
      {view.eligible.length === 0 ? (
        <p className="rounded bg-white p-6 text-gray-600 shadow-sm">ยังไม่มีนักกีฬาที่ลงประเภท {noPlayersTypes.join(" / ")}</p>
      ) : (
        <div className={view.split ? "grid gap-6 xl:grid-cols-2" : "space-y-6"}>
          {view.sides.map((side) => (
            <SideSection
              key={side.sex ?? "all"}
              view={view}
              side={side}
              renaming={renaming}
              setRenaming={setRenaming}
              endRename={endRename}
              addGroupOn={addGroupOn}
              deleteGroup={deleteGroup}
              apply={apply}
            />
          ))}
        </div>
      )}
    </div>
  );
}

function SideSection({
  view,
  side,
  renaming,
  setRenaming,
  endRename,
  addGroupOn,
  deleteGroup,
  apply,
}: Omit<TabBodyProps, "types"> & { side: SideView }) {
  const sideText = side.sex ? sexText(side.sex) : "";
  const menuLabel = `+ เพิ่มกลุ่ม${sideText}`;
  const items: DropdownMenuItem[] = [
    {
      key: "all",
      icon: "👥",
      label: "ทุกช่วงอายุ",
      hint: `ยังไม่มีกลุ่ม ${unplacedInDivision(side, null)} คน`,
      onSelect: () => addGroupOn(side, null),
    },
    ...uiConfig.ageDivisions.map((division, i) => ({
      key: `division:${division.key}`,
      icon: "🎂",
      label: division.label,
      hint: `ยังไม่มีกลุ่ม ${unplacedInDivision(side, division)} คน`,
      separatorBefore: i === 0,
      onSelect: () => addGroupOn(side, division.key),
    })),
  ];
  const addButton = "rounded bg-primary px-3 py-1.5 text-sm font-medium text-white hover:bg-secondary";

  return (
    <section data-side={side.sex ?? "all"}>
      <div className="mb-3 flex flex-wrap items-center gap-3">
        <h2 className="text-lg font-semibold text-gray-900">
          {side.sex ? sexText(side.sex) : "กลุ่มทั้งหมด"}{" "}
          <span className="text-sm font-normal text-gray-600">
            จัดแล้ว {side.placedCount}/{side.eligible.length} คน · {side.groups.length} กลุ่ม
          </span>
        </h2>
        <div className="ml-auto">
          {view.pairTab ? (
            <button type="button" className={addButton} onClick={() => addGroupOn(side, null)}>
              + เพิ่มกลุ่ม
            </button>
          ) : (
            <DropdownMenu label={`${menuLabel} ▾`} items={items} className={addButton} />
          )}
        </div>
      </div>

      {side.groups.length === 0 ? (
        <p className="rounded bg-white p-4 text-sm text-gray-500 shadow-sm">
          {view.pairTab
            ? `ยังไม่มีกลุ่ม — กด "+ เพิ่มกลุ่ม" แล้วเลือกคู่เข้ากลุ่ม (กลุ่มละ ${rangeText(view.range)})`
            : `ยังไม่มีกลุ่ม — กด "${menuLabel}" เลือกช่วงอายุ แล้วเลือกนักกีฬาเข้ากลุ่ม`}
        </p>
      ) : (
        <GroupCards
          view={view}
          groups={side.groups}
          renaming={renaming}
          setRenaming={setRenaming}
          endRename={endRename}
          deleteGroup={deleteGroup}
          apply={apply}
        />
      )}

      <UnplacedPanel view={view} side={side} />
    </section>
  );
}

// The cards side by side: one column in a tab split by sex (its two sides stand side by side),
// else as many as the window's width takes (the grid's breakpoints).
const CARD_GRID = "grid gap-4 md:grid-cols-2 2xl:grid-cols-3";
const WIDE = ["(min-width: 1536px)", "(min-width: 768px)"];

/** How many cards stand side by side in a row of `CARD_GRID` at the window's width. */
function columnsAt(split: boolean): number {
  if (split || typeof window.matchMedia !== "function") return 1;
  if (window.matchMedia(WIDE[0]).matches) return 3;
  return window.matchMedia(WIDE[1]).matches ? 2 : 1;
}

function useCardColumns(split: boolean): number {
  const [columns, setColumns] = useState(() => columnsAt(split));
  useEffect(() => {
    const change = () => setColumns(columnsAt(split));
    change();
    if (split || typeof window.matchMedia !== "function") return;
    const lists = WIDE.map((query) => window.matchMedia(query));
    for (const list of lists) list.addEventListener("change", change);
    return () => lists.forEach((list) => list.removeEventListener("change", change));
  }, [split]);
  return columns;
}

/**
 * The group cards of a side, row by row. A tournament can have hundreds of groups: only the rows
 * near the screen are drawn, and always the row of the card that holds the focus or is renamed.
 */
function GroupCards({
  view,
  groups,
  renaming,
  setRenaming,
  endRename,
  deleteGroup,
  apply,
}: Pick<TabBodyProps, "view" | "renaming" | "setRenaming" | "endRename" | "deleteGroup" | "apply"> & { groups: NumberedGroup[] }) {
  const columns = useCardColumns(view.split);
  const rows = useMemo(() => {
    const chunks: NumberedGroup[][] = [];
    for (let i = 0; i < groups.length; i += columns) chunks.push(groups.slice(i, i + columns));
    return chunks;
  }, [groups, columns]);
  const keys = useMemo(() => rows.map((row) => String(row[0].index)), [rows]);
  const renamed = renaming === null ? -1 : rows.findIndex((row) => row.some((entry) => entry.index === renaming.index));
  const list = useDrawnItems({ keys, estimateRem: 16, keep: [renamed < 0 ? null : keys[renamed]] });
  return (
    <div ref={list.listRef} onFocus={list.onFocus} className="relative" style={{ height: list.height }}>
      {list.items.map(({ index, top }) => (
        <div
          key={keys[index]}
          ref={list.measure}
          data-index={index}
          data-row-key={keys[index]}
          className={`absolute inset-x-0 pb-4 ${columns > 1 ? CARD_GRID : ""}`}
          style={{ top }}
        >
          {rows[index].map((entry) => (
            <GroupCard
              key={entry.index}
              view={view}
              entry={entry}
              renaming={renaming?.index === entry.index ? renaming.text : null}
              onRenameStart={() => setRenaming({ index: entry.index, text: entry.group.name ?? "" })}
              onRenameType={(text) => setRenaming({ index: entry.index, text })}
              onRenameEnd={endRename}
              onDelete={() => deleteGroup(entry)}
              apply={apply}
            />
          ))}
        </div>
      ))}
    </div>
  );
}

function UnplacedPanel({ view, side }: { view: TabView; side: SideView }) {
  const chip = "rounded-full bg-white px-3 py-1 text-sm text-gray-800 ring-1 ring-amber-200";
  if (view.pairTab) {
    if (view.withoutPair.length === 0 && view.unplacedPairs.length === 0) return null;
    return (
      <div className="mt-4 space-y-3 rounded-lg border border-amber-200 bg-amber-50 p-4">
        {view.withoutPair.length > 0 && (
          <div>
            <h3 className="mb-2 text-sm font-semibold text-amber-800">
              ยังไม่มีคู่ ({view.withoutPair.length} คน) <span className="font-normal">— จับคู่ที่หน้าลงทะเบียน แท็บแบบคู่</span>
            </h3>
            <div className="flex flex-wrap gap-2">
              {view.withoutPair.map((athlete) => (
                <span key={athlete.id} className={chip}>
                  {athlete.name} ({sexShort(athlete.sex)})
                </span>
              ))}
            </div>
          </div>
        )}
        {view.unplacedPairs.length > 0 && (
          <div>
            <h3 className="mb-2 text-sm font-semibold text-amber-800">คู่ที่ยังไม่มีกลุ่ม ({view.unplacedPairs.length} คู่)</h3>
            <div className="flex flex-wrap gap-2">
              {view.unplacedPairs.map((pair) => (
                <span key={pair.id} className={chip}>
                  {pair.name} ({pairMemberNames(pair, view.byId)})
                </span>
              ))}
            </div>
          </div>
        )}
      </div>
    );
  }
  if (side.unplaced.length === 0) return null;
  return (
    <div className="mt-4 rounded-lg border border-amber-200 bg-amber-50 p-4">
      <h3 className="mb-2 text-sm font-semibold text-amber-800">
        {side.sex ? `${sexText(side.sex)}ที่` : ""}ยังไม่มีกลุ่ม ({side.unplaced.length} คน)
      </h3>
      <div className="flex flex-wrap gap-2">
        {side.unplaced.map((athlete) => (
          <span key={athlete.id} className={chip}>
            {athlete.name}
            {side.sex === null ? ` (${sexShort(athlete.sex)})` : ""}
          </span>
        ))}
      </div>
    </div>
  );
}
