import { useRef } from "react";
import { DivisionOptions } from "../domain/DivisionOptions";
import type { GroupEntry } from "../domain/records";
import { AthletePicker } from "./AthletePicker";
import {
  ALL_AGES_LABEL,
  appendMembers,
  candidatesFor,
  divisionOf,
  isOutOfRange,
  moveUnit,
  noCandidateText,
  outsideDivisionCount,
  pairMemberNames,
  removeMembers,
  setAgeDivision,
  setStartCourse,
  sexText,
  type NumberedGroup,
  type TabView,
} from "./grouping-logic";

export interface RenameState {
  index: number;
  text: string;
}

export interface GroupCardProps {
  view: TabView;
  entry: NumberedGroup;
  /** The typed name while this group is being renamed, else null. */
  renaming: string | null;
  onRenameStart(): void;
  onRenameType(text: string): void;
  onRenameEnd(commit: boolean): void;
  onDelete(): void;
  /** Shows and saves the tab's new list (null: the edit changed nothing). */
  apply(next: GroupEntry[] | null): void;
}

const smallButton = "rounded px-1.5 text-gray-500 hover:bg-gray-100 hover:text-gray-800 disabled:opacity-30";

export function GroupCard({
  view,
  entry,
  renaming,
  onRenameStart,
  onRenameType,
  onRenameEnd,
  onDelete,
  apply,
}: GroupCardProps) {
  const { group, index, units, size } = entry;
  const { range, pairTab } = view;
  const outside = pairTab ? 0 : outsideDivisionCount(view, group);
  const division = divisionOf(group.ageDivision);
  // A rename ended by Enter or Escape gives the focus back to the edit button, which returns
  // with the heading; one ended by leaving the field leaves the focus where it went.
  const refocusEdit = useRef(false);
  const endRenameHere = (commit: boolean) => {
    refocusEdit.current = true;
    onRenameEnd(commit);
  };

  return (
    <div className="rounded-lg bg-white p-4 shadow-sm" data-group-card={entry.displayName}>
      <div className="mb-3 flex items-center gap-2">
        {renaming !== null ? (
          <input
            autoFocus
            aria-label="ชื่อกลุ่ม"
            className="flex-1 rounded border border-gray-300 px-2 py-1 text-base font-semibold focus:outline-none focus:ring-2 focus:ring-primary"
            value={renaming}
            placeholder={entry.defaultLabel}
            onChange={(e) => onRenameType(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                endRenameHere(true);
              } else if (e.key === "Escape") {
                endRenameHere(false);
              }
            }}
            onBlur={() => onRenameEnd(true)}
          />
        ) : (
          <>
            <h3 className="text-base font-semibold text-gray-900">{entry.displayName}</h3>
            <button
              ref={(button) => {
                if (button && refocusEdit.current) {
                  refocusEdit.current = false;
                  button.focus();
                }
              }}
              type="button"
              className={smallButton}
              title="แก้ชื่อกลุ่ม (เว้นว่าง = ชื่ออัตโนมัติ)"
              aria-label={`แก้ชื่อ${entry.displayName}`}
              onClick={onRenameStart}
            >
              ✏️
            </button>
          </>
        )}
        <span className={`text-sm ${isOutOfRange(size, range) ? "font-medium text-amber-700" : "text-gray-500"}`}>
          {size}/{range.max} {range.unit}
        </span>
        <button type="button" className="ml-auto text-sm text-red-600 hover:text-red-800" onClick={onDelete}>
          ลบกลุ่ม
        </button>
      </div>

      <div className="mb-3 flex flex-wrap items-center gap-x-4 gap-y-2 text-sm text-gray-700">
        <label className="flex items-center gap-2">
          คอร์สเริ่ม
          <select
            className="rounded border border-gray-300 px-2 py-1"
            value={group.startCourse}
            onChange={(e) => apply(setStartCourse(view.groups, index, e.target.value))}
          >
            <option value="A">A</option>
            <option value="B">B</option>
          </select>
        </label>
        {!pairTab && (
          <label className="flex items-center gap-2">
            ช่วงอายุ
            <select
              className="rounded border border-gray-300 px-2 py-1"
              value={division ? division.key : ""}
              onChange={(e) => apply(setAgeDivision(view.groups, index, e.target.value === "" ? null : e.target.value))}
            >
              <DivisionOptions allLabel={ALL_AGES_LABEL} />
            </select>
          </label>
        )}
        {outside > 0 && <span className="text-amber-700">{outside} คนในกลุ่มไม่อยู่ในช่วงอายุนี้</span>}
      </div>

      {units.length === 0 ? (
        <p className="mb-3 text-sm text-gray-500">{pairTab ? "ยังไม่มีคู่" : "ยังไม่มีสมาชิก"}</p>
      ) : (
        <ol className="mb-3 space-y-1">
          {units.map((unit, u) => (
            <li key={unit.join(",")} className="flex items-center gap-2 text-sm">
              <span className="w-6 text-right text-gray-500">{u + 1}.</span>
              <span className="flex-1">
                {pairTab ? (
                  unit.map((id, k) => {
                    const athlete = view.byId.get(id);
                    return (
                      <span key={id}>
                        {k > 0 && " + "}
                        <b>{athlete?.name}</b> ({sexText(athlete?.sex)})
                      </span>
                    );
                  })
                ) : (
                  <PlayerLine view={view} id={unit[0]} showSex={group.sex === null} />
                )}
              </span>
              <button
                type="button"
                className={smallButton}
                aria-label="เลื่อนขึ้น"
                disabled={u === 0}
                onClick={() => apply(moveUnit(view.groups, index, units, u, -1))}
              >
                ↑
              </button>
              <button
                type="button"
                className={smallButton}
                aria-label="เลื่อนลง"
                disabled={u === units.length - 1}
                onClick={() => apply(moveUnit(view.groups, index, units, u, 1))}
              >
                ↓
              </button>
              <button
                type="button"
                className="rounded px-1.5 text-red-500 hover:bg-red-50 hover:text-red-700"
                aria-label={pairTab ? "เอาคู่นี้ออกจากกลุ่ม" : "เอาออกจากกลุ่ม"}
                onClick={() => apply(removeMembers(view.groups, index, unit))}
              >
                ✕
              </button>
            </li>
          ))}
        </ol>
      )}

      {size < range.max &&
        (pairTab ? (
          <AddPair view={view} index={index} apply={apply} />
        ) : (
          <AddPlayer view={view} entry={entry} apply={apply} />
        ))}
    </div>
  );
}

function PlayerLine({ view, id, showSex }: { view: TabView; id: string; showSex: boolean }) {
  const athlete = view.byId.get(id);
  return (
    <>
      <b>{athlete?.name}</b>
      <span className="text-gray-500">
        {showSex ? ` (${sexText(athlete?.sex)})` : ""} {athlete?.province}
      </span>
    </>
  );
}

function AddPlayer({ view, entry, apply }: { view: TabView; entry: NumberedGroup; apply: GroupCardProps["apply"] }) {
  const candidates = candidatesFor(view, entry.group);
  if (candidates.length === 0) return <p className="text-sm text-gray-500">{noCandidateText(entry.group)}</p>;
  return (
    <div className="flex">
      <AthletePicker
        athletes={candidates}
        value=""
        placeholder="+ พิมพ์ชื่อเพื่อเพิ่มเข้ากลุ่ม..."
        label={`เพิ่มนักกีฬาเข้า${entry.displayName}`}
        onChange={(id) => {
          if (id !== "") apply(appendMembers(view.groups, entry.index, [id]));
        }}
      />
    </div>
  );
}

function AddPair({ view, index, apply }: { view: TabView; index: number; apply: GroupCardProps["apply"] }) {
  if (view.unplacedPairs.length === 0) return <p className="text-sm text-gray-500">ทุกคู่มีกลุ่มครบแล้ว</p>;
  return (
    <select
      aria-label="เพิ่มคู่เข้ากลุ่ม"
      className="w-full max-w-sm rounded border border-gray-300 px-2 py-1 text-sm"
      value=""
      onChange={(e) => {
        const pair = view.unplacedPairs.find((p) => p.id === e.target.value);
        if (pair) apply(appendMembers(view.groups, index, pair.memberIds));
      }}
    >
      <option value="">+ เลือกคู่เข้ากลุ่ม...</option>
      {view.unplacedPairs.map((pair) => (
        <option key={pair.id} value={pair.id}>
          {pair.name} — {pairMemberNames(pair, view.byId)}
        </option>
      ))}
    </select>
  );
}
