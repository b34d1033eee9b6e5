import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { onCloseRequested } from "../platform/platform";
import { uiConfig } from "../domain/config";
import { useTournaments } from "../tournaments/useTournaments";
import { DateInput } from "../widgets/DateInput";
import { TypeTabs } from "../widgets/TypeTabs";
import { usePersistedState } from "../widgets/usePersistedState";
import { useSaveOnce } from "../widgets/useSaveOnce";
import {
  NO_MATCH_DAYS,
  STAYED_OPEN,
  defaultSexFilter,
  deleteMatchDayQuestion,
  isSexFilter,
  scoreBoardTabs,
  scoreBoardView,
  type ScoreRow,
  type SexFilter,
} from "./score-board";
import { ScoreGrid } from "./ScoreGrid";
import { useScoreBoard } from "./useScoreBoard";

const isText = (value: unknown) => typeof value === "string";

const CONTROL = "rounded border border-gray-300 bg-white px-2 py-1.5 text-sm";
const BUTTON = "rounded px-3 py-1.5 text-sm font-medium disabled:cursor-not-allowed disabled:opacity-50";

function statusLine(error: string | null, saving: number, lastSaved: Date | null) {
  if (error !== null) return <span className="text-sm text-red-600">บันทึกไม่สำเร็จ</span>;
  if (saving > 0) return <span className="text-sm text-amber-700">กำลังบันทึก…</span>;
  if (lastSaved !== null)
    return <span className="text-sm text-green-700">✓ บันทึกแล้ว {lastSaved.toLocaleTimeString("th-TH")}</span>;
  return null;
}

/** Leaves the score cell being edited, which commits it; false when no score cell has the focus. */
function leaveScoreCell(): boolean {
  const active = document.activeElement as HTMLElement | null;
  if (!active?.dataset?.scoreCell) return false;
  active.blur();
  return true;
}

/** The score board: strokes of every gate typed straight into a grid, each cell saved on its own. */
export function ScoreBoardPage() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const board = useScoreBoard(tournamentId);
  const prefix = tournamentId ? `scoreboard:${tournamentId}` : null;
  const [type, setType] = usePersistedState(prefix && `${prefix}:type`, uiConfig.matchTypes[0] ?? "", isText);
  const [filter, setFilter] = usePersistedState<SexFilter>(
    prefix && `${prefix}:${type}:gender`,
    defaultSexFilter(type),
    isSexFilter,
  );
  const [search, setSearch] = useState("");
  const [newDate, setNewDate] = useState("");

  const { athletes, teams, matchDays, date, commit } = board;
  const view = useMemo(() => scoreBoardView(athletes, teams, type, filter, search), [athletes, teams, type, filter, search]);
  const tabs = useMemo(() => scoreBoardTabs(athletes), [athletes]);
  const ready = current !== null && date !== "";
  const eventKey = view.eventKey;
  const onCommit = useCallback(
    (row: ScoreRow, course: string, gate: number, text: string) => commit(row, eventKey, course, gate, text),
    [commit, eventKey],
  );

  // Adding and deleting a match day, one at a time.
  const dayChange = useSaveOnce();
  const addDay = async () => {
    if (await board.addMatchDay(newDate)) setNewDate("");
  };
  const deleteDay = async () => {
    if (!date || !window.confirm(deleteMatchDayQuestion(date))) return;
    await board.deleteMatchDay();
  };
  const save = () => {
    if (!leaveScoreCell()) board.markSaved();
  };
  // Before the window closes, the cell being edited is committed, the cells whose save failed are
  // sent again, and the window waits for the answers of every save. When a typed stroke is still
  // not stored, the window stays open and the failure is brought into view, with why the window
  // stayed and what to do, until a save goes through.
  const { finish } = board;
  const alert = useRef<HTMLDivElement>(null);
  const [closeRefusals, setCloseRefusals] = useState(0);
  const [stayedOpen, setStayedOpen] = useState(false);
  useEffect(
    () =>
      onCloseRequested(async () => {
        leaveScoreCell();
        try {
          await finish();
        } catch (failure) {
          setCloseRefusals((n) => n + 1);
          setStayedOpen(true);
          throw failure;
        }
      }),
    [finish],
  );
  useEffect(() => {
    if (board.error === null) setStayedOpen(false);
  }, [board.error]);
  useLayoutEffect(() => {
    if (closeRefusals > 0) alert.current?.scrollIntoView({ block: "nearest" });
  }, [closeRefusals]);

  return (
    <div className="space-y-4">
      <h1 className="text-2xl font-bold text-gray-800">กระดานคะแนน</h1>

      <div className="space-y-3 print:hidden">
        <TypeTabs types={tabs.types} value={type} onChange={setType} badge={(t) => tabs.badges.get(t) ?? ""} />
        <div className="flex flex-wrap items-center gap-3">
          <select
            aria-label="วันแข่ง"
            className={CONTROL}
            value={date}
            onChange={(event) => board.setDate(event.target.value)}
          >
            {matchDays.length === 0 ? (
              <option value="">{NO_MATCH_DAYS}</option>
            ) : (
              matchDays.map((day) => (
                <option key={day} value={day}>
                  {day}
                </option>
              ))
            )}
          </select>
          {ready && view.kind !== "pair" && (
            <select
              aria-label="เพศ"
              className={CONTROL}
              value={filter}
              onChange={(event) => setFilter(event.target.value as SexFilter)}
            >
              <option value="male">ชาย ({view.counts.male})</option>
              <option value="female">หญิง ({view.counts.female})</option>
              <option value="all">ทั้งหมด ({view.counts.all})</option>
            </select>
          )}
          {ready && (
            <input
              type="search"
              className={`${CONTROL} w-64`}
              placeholder={view.multi ? "🔍 ค้นหาชื่อนักกีฬา / ทีม" : "🔍 ค้นหาชื่อนักกีฬา"}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          )}
          <div className="ml-auto flex items-center gap-2">
            <DateInput label="วันแข่งใหม่" value={newDate} onChange={setNewDate} />
            <button
              type="button"
              className={`${BUTTON} bg-primary text-white`}
              disabled={newDate === ""}
              onClick={() => dayChange.run(addDay)}
            >
              + เพิ่มวันแข่ง
            </button>
            <button
              type="button"
              className={`${BUTTON} border border-red-300 text-red-700 hover:bg-red-50`}
              disabled={!date}
              onClick={() => dayChange.run(deleteDay)}
            >
              ลบวันนี้
            </button>
          </div>
        </div>
      </div>

      {board.error !== null && (
        <div ref={alert} role="alert" className="rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700">
          <p>{board.error}</p>
          {stayedOpen && <p className="mt-1 font-semibold">{STAYED_OPEN}</p>}
        </div>
      )}
      {current === null ? (
        <div className="rounded border border-yellow-300 bg-yellow-50 px-4 py-3 text-sm text-yellow-800">
          กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนกรอกคะแนน (แถบด้านบน → "จัดการ")
        </div>
      ) : (
        date === "" && (
          <div className="rounded border border-yellow-300 bg-yellow-50 px-4 py-3 text-sm text-yellow-800">
            เพิ่มวันแข่งก่อนเริ่มกรอกคะแนน
          </div>
        )
      )}

      <div className="flex flex-wrap items-center gap-3">
        <p className="flex-1 text-sm text-gray-600">
          กรอกจำนวน stroke ต่อประตูโดยตรง บันทึกอัตโนมัติเมื่อออกจากช่องหรือกด Enter ล้างช่องว่างเพื่อลบคะแนน — คอลัมน์
          "รวม" ขวาสุดไว้เทียบกับใบส่งคะแนน (ตัวเลขสีส้ม = จำนวนช่องที่กรอกแล้ว ยังไม่ครบ)
        </p>
        {ready && (
          <div className="flex items-center gap-3 print:hidden">
            <span role="status">{statusLine(board.error, board.saving, board.lastSaved)}</span>
            <button
              type="button"
              className={`${BUTTON} bg-primary text-white`}
              onMouseDown={(event) => event.preventDefault()}
              onClick={save}
            >
              บันทึก
            </button>
          </div>
        )}
      </div>

      {ready && (
        <ScoreGrid
          key={`${date}|${type}`}
          lines={view.lines}
          cells={board.matrix[date] ?? EMPTY}
          unsaved={board.unsaved[date] ?? EMPTY}
          multi={view.multi}
          typeName={type}
          emptyText={view.emptyText}
          scrollKey={`${date}|${type}|${filter}`}
          onCommit={onCommit}
        />
      )}
    </div>
  );
}

const EMPTY = {};
