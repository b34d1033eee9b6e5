import { Fragment, useCallback, useEffect, useMemo, useState } from "react";
import { scoringKindOf } from "../domain/match-types";
import { currentWindow, listen } from "../platform/platform";
import { usePersistedState } from "../widgets/usePersistedState";
import {
  FONT_SCALES,
  FONT_SCALE_KEY,
  coerceDisplayState,
  displayDivisionLabel,
  displayDivisionList,
  displayGridColumns,
  displayHeaderItems,
  displaySections,
  fontScaleKey,
  fontScalePercent,
  isFontScale,
  readDisplayMatchType,
  readDisplayParams,
  stepFontScale,
  updateTimeText,
} from "./ranking-display";
import { ALL_DIVISIONS, DISPLAY_EVENT, type RankingDisplayState } from "./ranking-page";
import { startBlinking } from "./endless-motion";
import { RankingPanel } from "./RankingPanel";
import { SponsorTicker } from "./SponsorTicker";
import { useDisplayData } from "./useDisplayData";

const SCALE_BUTTON = "px-3 py-1 text-lg font-bold hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-30";

/**
 * The page of a ranking-display window: the live day ranking of one match type of an OPEN
 * tournament, for a projector or a television. Its match type comes from its address, its state
 * from the address and then from the ranking page's events; it reloads every 5 seconds.
 */
export function RankingDisplayPage() {
  const [{ initial, type }] = useState(() => ({
    initial: readDisplayParams(window.location.search),
    type: readDisplayMatchType(window.location.search),
  }));
  const kind = useMemo(() => scoringKindOf(type), [type]);
  const [state, setState] = useState<RankingDisplayState>(initial);
  const [scale, setScale] = usePersistedState<number>(FONT_SCALE_KEY, 1, isFontScale);
  const [fullscreen, setFullscreen] = useState(false);
  const { data, sponsors, lastUpdate, error } = useDisplayData(state.tournamentId);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let closed = false;
    void listen(DISPLAY_EVENT, (event) => setState(coerceDisplayState(event.payload))).then((unlisten) => {
      if (closed) unlisten();
      else stop = unlisten;
    });
    return () => {
      closed = true;
      stop?.();
    };
  }, []);

  // Without compositing, the Gate-in-One chips blink in the steps of the moving rows.
  useEffect(() => startBlinking(), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = fontScaleKey(event.key, event);
      if (action === null) return;
      setScale((current) => (action === "reset" ? 1 : stepFontScale(current, action)));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [setScale]);

  const tournament = data?.tournament ?? null;
  useEffect(() => {
    document.title = tournament ? `อันดับ${type} — ${tournament.name}` : `อันดับ${type}`;
  }, [type, tournament?.name]);

  const toggleFullscreen = useCallback(async () => {
    try {
      const window = currentWindow();
      const next = !(await window.isFullscreen());
      await window.setFullscreen(next);
      setFullscreen(next);
    } catch {
      // The label stays as it was.
    }
  }, []);

  const shownDate = state.date || data?.latestDate || "";
  const divisions = displayDivisionList(state, type);
  const compact = kind.kind !== "pair" && divisions.length > 1;
  const divisionsText = JSON.stringify(divisions);
  const sections = useMemo(
    () =>
      displaySections({
        tournament,
        athletes: data?.athletes ?? [],
        individualCards: data?.individualCards ?? [],
        cards: data?.cards ?? [],
        teams: data?.teams ?? [],
        latestDate: data?.latestDate ?? "",
        type,
        kind,
        date: shownDate,
        divisions,
        compact,
      }),
    // The division list is compared by its text: every event brings a new list object.
    [data, tournament, type, kind, shownDate, divisionsText, compact],
  );
  const openOnly = tournament !== null && tournament.format !== "open";
  const columns = displayGridColumns(kind.kind, sections.length);
  const gap = compact ? "1rem" : "1.5rem";

  return (
    <div className="flex h-screen flex-col overflow-hidden bg-primary text-white">
      <header className="flex shrink-0 items-center justify-between gap-6 bg-black/30 px-6 py-3">
        <div className="min-w-0">
          <h1 className="truncate-x text-3xl font-bold">{tournament?.name ?? "อันดับการแข่งขัน"}</h1>
          <div className="mt-1 text-lg text-white/80">
            {displayHeaderItems(tournament, type, shownDate).map((item, i) => (
              <Fragment key={i}>
                {i > 0 && " · "}
                <span className="whitespace-nowrap">{item}</span>
              </Fragment>
            ))}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-3">
          <div className="flex overflow-hidden rounded-lg border border-white/40">
            <button
              type="button"
              className={SCALE_BUTTON}
              title="ตัวหนังสือเล็กลง (ปุ่ม -)"
              disabled={scale === FONT_SCALES[0]}
              onClick={() => setScale((s) => stepFontScale(s, -1))}
            >
              A−
            </button>
            <button
              type="button"
              className={`${SCALE_BUTTON} border-x border-white/40 text-base`}
              title="ขนาดปกติ (ปุ่ม 0)"
              onClick={() => setScale(1)}
            >
              {fontScalePercent(scale)}
            </button>
            <button
              type="button"
              className={SCALE_BUTTON}
              title="ตัวหนังสือใหญ่ขึ้น (ปุ่ม +)"
              disabled={scale === FONT_SCALES[FONT_SCALES.length - 1]}
              onClick={() => setScale((s) => stepFontScale(s, 1))}
            >
              A+
            </button>
          </div>
          <button
            type="button"
            className="rounded-lg border border-white/40 px-4 py-1.5 text-lg hover:bg-white/10"
            onClick={() => void toggleFullscreen()}
          >
            {fullscreen ? "ออกจากเต็มจอ" : "เต็มจอ"}
          </button>
        </div>
      </header>

      {error !== null && <div className="shrink-0 bg-red-600 px-6 py-2 text-lg">{error}</div>}
      {state.tournamentId === "" && (
        <div className="shrink-0 px-6 py-2 text-lg text-white/80">ยังไม่ได้เลือกทัวร์นาเมนต์ — เปิดหน้าต่างนี้จากหน้าอันดับ</div>
      )}

      <main className="min-h-0 flex-1">
        {openOnly ? (
          <div className="flex h-full items-center justify-center p-8 text-center text-4xl text-white/50">
            จอแสดงอันดับใช้กับทัวร์นาเมนต์แบบ OPEN เท่านั้น
          </div>
        ) : (
          <div
            className="grid h-full"
            style={{
              gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
              gridAutoRows: "minmax(0, 1fr)",
              gap,
              padding: gap,
            }}
          >
            {sections.map((section, i) => (
              <div key={`${section.key}|${i}`} className="flex min-h-0 min-w-0 flex-col">
                {kind.kind !== "pair" && (compact || section.key !== ALL_DIVISIONS) && (
                  <h2 className="mb-2 shrink-0 truncate-x text-center text-2xl font-bold text-yellow-300">
                    {displayDivisionLabel(section.key)}
                  </h2>
                )}
                <div
                  className="grid min-h-0 flex-1"
                  style={{
                    gridTemplateColumns: `repeat(${section.sides.length}, minmax(0, 1fr))`,
                    gap: compact ? "0.75rem" : "1.5rem",
                  }}
                >
                  {section.sides.map((side) => (
                    <RankingPanel
                      key={side.title}
                      title={side.title}
                      rows={side.rows}
                      columns={side.columns}
                      unit={section.unit}
                      compact={compact}
                      scale={scale}
                    />
                  ))}
                </div>
              </div>
            ))}
          </div>
        )}
      </main>

      {sponsors.length > 0 && <SponsorTicker sponsors={sponsors} />}

      <div className="pointer-events-none fixed right-2 top-1 text-[10px] text-white/70">
        {lastUpdate ? `อัปเดต ${updateTimeText(lastUpdate)}` : "กำลังโหลด..."}
      </div>
    </div>
  );
}
