import { useMemo, type ReactNode } from "react";
import { isInAgeDivision } from "../domain/age-divisions";
import { uiConfig } from "../domain/config";
import { startCourseOf } from "../domain/course";
import { DivisionOptions } from "../domain/DivisionOptions";
import { allMatchTypes, eventKeyOf, individualResults, scoringKindOf } from "../domain/match-types";
import { ExportMenu } from "../export/ExportMenu";
import { PrintHeader } from "../export/PrintHeader";
import { errorText } from "../platform/error-text";
import { useTournaments } from "../tournaments/useTournaments";
import { TypeTabs } from "../widgets/TypeTabs";
import { usePersistedState } from "../widgets/usePersistedState";
import { computeHandicaps } from "./handicaps";
import { PairStandingsTable } from "./PairStandingsTable";
import { rankCumulative, rankDaily, rankPairs } from "./ranking-engine";
import {
  ALL_DIVISIONS,
  absentAthletes,
  displayButtonLabel,
  displayHint,
  displayOnDefault,
  isBoolean,
  isDivisionKey,
  isDivisionList,
  isHatView,
  isSex,
  isText,
  rankingKey,
  rankingTexts,
  sexLabel,
  toggleDisplayDivision,
  type HatView,
  type Sex,
} from "./ranking-page";
import { CumulativeTable, DayTable } from "./RankingTables";
import { rankTeams, teamInDivision } from "./team-ranking";
import { TeamStandingsTable } from "./TeamStandingsTable";
import { useDisplayWindows } from "./useDisplayWindows";
import { useRankingData } from "./useRankingData";

const SELECT = "rounded border border-gray-300 bg-white px-2 py-1.5 text-sm";
const FORMAT_LABELS: Record<string, string> = { hat: "เปิดหมวก", open: "OPEN" };

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex items-center gap-2 text-sm text-gray-700">
      {label}
      {children}
    </label>
  );
}

/** The standings of the current tournament, one match type at a time, and the display windows. */
export function RankingPage() {
  const { current, setStartCourse } = useTournaments();
  const tid = current?.id ?? null;
  const data = useRankingData(tid);
  const { athletes, cards, dates, teams, rounds, date } = data;

  const types = allMatchTypes(athletes);
  const [type, setType] = usePersistedState(rankingKey(tid, "event"), uiConfig.matchTypes[0] ?? "", isText);
  const [chosenSex, setSex] = usePersistedState<Sex>(rankingKey(tid, "gender", type), "male", isSex);
  const [divisionKey, setDivisionKey] = usePersistedState(rankingKey(tid, "division", type), "", isDivisionKey);
  const [hatView, setHatView] = usePersistedState<HatView>(rankingKey(tid, "hat-view"), "total", isHatView);
  const [displayDivisions, setDisplayDivisions] = usePersistedState<string[]>(
    rankingKey(tid, "display-divisions", type),
    [ALL_DIVISIONS],
    isDivisionList,
  );
  const [displayOn, setDisplayOn] = usePersistedState<boolean>(
    rankingKey(tid, "display-on", type),
    displayOnDefault(type),
    isBoolean,
  );

  const open = current?.format === "open";
  const kind = scoringKindOf(type);
  const count = kind.kind === "team" ? kind.count : 0;
  const eventKey = eventKeyOf(type);
  const sex = kind.kind === "individual" ? chosenSex : "male";
  const start = startCourseOf(current, sex);
  const menStart = startCourseOf(current, "male");
  const division = uiConfig.ageDivisions.find((d) => d.key === divisionKey) ?? null;
  const dayView = open || hatView === "daily";
  const texts = rankingTexts({
    type,
    kind: kind.kind,
    count,
    open,
    dayView,
    sex,
    divisionLabel: division?.label ?? null,
    date,
    start,
    menStart,
    tournamentName: current?.name ?? "",
  });

  const { shownTypes, openDisplays } = useDisplayWindows({
    tournament: current,
    types,
    selectedType: type,
    date,
    divisions: displayDivisions,
    displayOn,
    onError: data.setError,
  });

  const chooseStart = (course: string) => {
    setStartCourse(sex, course).then(
      () => data.setError(null),
      (failure: unknown) => data.setError(errorText(failure)),
    );
  };

  const typeTeams = useMemo(() => teams.filter((team) => team.matchType === type), [teams, type]);
  const divisionCount = (key: string | null): number => {
    const d = key === null ? null : (uiConfig.ageDivisions.find((x) => x.key === key) ?? null);
    if (kind.kind === "team") return typeTeams.filter((team) => teamInDivision(team, d)).length;
    return athletes.filter((athlete) => athlete.sex === sex && isInAgeDivision(athlete, d)).length;
  };

  const standings = useMemo(() => {
    if (!current) return null;
    const suffix = division ? ` ${division.label}` : "";
    if (kind.kind === "team") {
      const ranked = rankTeams(
        typeTeams.filter((team) => teamInDivision(team, division)),
        cards,
        eventKey,
        date,
        count,
        () => menStart,
      );
      return (
        <TeamStandingsTable standings={ranked} title={texts.title} count={count} emptyText={`ยังไม่มี${type}${suffix}`} />
      );
    }
    if (kind.kind === "pair") {
      const ranked = rankPairs(typeTeams, cards, eventKey, date, menStart);
      return <PairStandingsTable ranked={ranked} title={texts.title} emptyText={`ยังไม่มีคะแนน${type}ในวันที่ ${date}`} />;
    }
    const inDivision = athletes.filter((athlete) => isInAgeDivision(athlete, division));
    const individual = individualResults(cards);
    if (!dayView) {
      return (
        <CumulativeTable
          title={texts.title}
          ranked={rankCumulative(inDivision, individual, sex, start)}
          dates={dates}
          emptyText={`ยังไม่มีนักกีฬา${sexLabel(sex)}${suffix}ในทัวร์นาเมนต์นี้`}
        />
      );
    }
    const handicaps = open ? null : computeHandicaps(athletes, rounds);
    const ranked = rankDaily(inDivision, individual, sex, date, start, (id) => handicaps?.get(id) ?? null);
    const absent = absentAthletes(inDivision, sex, new Set(ranked.map(({ row }) => row.athlete.id)));
    return { ranked, absent, suffix };
  }, [current, kind.kind, typeTeams, division, cards, eventKey, date, count, menStart, texts.title, type, athletes, dayView, sex, start, dates, open, rounds]);

  let table: ReactNode = null;
  let absentCount = 0;
  if (standings !== null && typeof standings === "object" && "ranked" in standings) {
    absentCount = standings.absent.length;
    table = (
      <DayTable
        title={texts.title}
        ranked={standings.ranked}
        absent={standings.absent}
        open={open}
        emptyText={`ยังไม่มีคะแนนของนักกีฬา${sexLabel(sex)}${standings.suffix}${date ? `ในวันที่ ${date}` : ""}`}
      />
    );
  } else {
    table = standings as ReactNode;
  }

  return (
    <div className="space-y-4">
      <PrintHeader title={texts.title} subtitle={texts.subtitle} />
      <div className="flex flex-wrap items-center justify-between gap-3 print:hidden">
        <div className="flex items-center gap-3">
          <h1 className="text-2xl font-bold text-gray-800">การจัดอันดับ</h1>
          {current && (
            <span className="rounded-full bg-primary/10 px-3 py-0.5 text-sm font-semibold text-primary">
              {FORMAT_LABELS[current.format] ?? current.format}
            </span>
          )}
        </div>
        <div className="flex items-start gap-3">
          {current && open && (
            <button
              type="button"
              data-display-button
              className="rounded-md bg-indigo-700 px-4 py-1.5 text-sm font-semibold text-white hover:bg-indigo-800 disabled:cursor-not-allowed disabled:opacity-50"
              disabled={shownTypes.length === 0}
              title="เปิดหน้าต่างแยก แสดงอันดับชาย/หญิงตัวใหญ่ อัปเดตเองทุก 5 วินาที — ลากไปจอที่สองหรือทีวีได้"
              onClick={() => void openDisplays()}
            >
              {displayButtonLabel(shownTypes.length)}
            </button>
          )}
          {current && <ExportMenu title={texts.title} subtitle={texts.subtitle} />}
        </div>
      </div>

      {data.error !== null && (
        <div role="alert" className="rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700">
          {data.error}
        </div>
      )}
      {current === null && (
        <div className="rounded border border-yellow-300 bg-yellow-50 px-4 py-3 text-sm text-yellow-800">
          กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนดูการจัดอันดับ (แถบด้านบน → "จัดการ")
        </div>
      )}

      <div className="space-y-3 print:hidden">
        <TypeTabs types={types} value={type} onChange={setType} />
        {current && (
          <div className="flex flex-wrap items-center gap-4">
            {!open && kind.kind === "individual" && (
              <select
                aria-label="มุมมอง"
                className={SELECT}
                value={hatView}
                onChange={(event) => setHatView(event.target.value as HatView)}
              >
                <option value="total">อันดับสะสม</option>
                <option value="daily">อันดับรายวัน (หักแต้มต่อ)</option>
              </select>
            )}
            {(dayView || kind.kind !== "individual") && (
              <select aria-label="วันแข่ง" className={SELECT} value={date} onChange={(event) => data.setDate(event.target.value)}>
                {dates.length === 0 ? (
                  <option value="">ยังไม่มีวันแข่ง</option>
                ) : (
                  dates.map((day) => (
                    <option key={day} value={day}>
                      {day}
                    </option>
                  ))
                )}
              </select>
            )}
            {kind.kind === "individual" && (
              <select aria-label="เพศ" className={SELECT} value={chosenSex} onChange={(event) => setSex(event.target.value as Sex)}>
                <option value="male">ชาย</option>
                <option value="female">หญิง</option>
              </select>
            )}
            {kind.kind !== "pair" && (
              <select
                aria-label="รุ่นอายุ"
                className={SELECT}
                value={divisionKey}
                onChange={(event) => setDivisionKey(event.target.value)}
              >
                <DivisionOptions countOf={divisionCount} />
              </select>
            )}
            <Field label={kind.kind === "individual" ? `${sexLabel(sex)}เริ่มคอร์ส` : `${type}ใช้คอร์สเริ่มของชาย:`}>
              <select aria-label="คอร์สเริ่ม" className={SELECT} value={start} onChange={(event) => chooseStart(event.target.value)}>
                <option value="A">A</option>
                <option value="B">B</option>
              </select>
            </Field>
          </div>
        )}
      </div>

      {current && open && (
        <div className="flex flex-wrap items-center gap-x-4 gap-y-2 rounded-lg border border-indigo-200 bg-indigo-50 px-4 py-3 text-sm print:hidden">
          <label className="flex items-center gap-2 font-medium text-indigo-900">
            <input type="checkbox" checked={displayOn} onChange={(event) => setDisplayOn(event.target.checked)} />
            🖥️ แสดง{type}บนจอแสดงอันดับ
          </label>
          {displayOn && kind.kind !== "pair" && (
            <div className="flex flex-wrap items-center gap-3 text-indigo-900">
              <span>รุ่น:</span>
              {[{ key: ALL_DIVISIONS, label: "ทุกรุ่น" }, ...uiConfig.ageDivisions].map((d) => (
                <label key={d.key} className="flex items-center gap-1">
                  <input
                    type="checkbox"
                    checked={displayDivisions.includes(d.key)}
                    onChange={() => setDisplayDivisions((list) => toggleDisplayDivision(list, d.key))}
                  />
                  {d.label}
                </label>
              ))}
              {displayDivisions.length > 1 && <span>— แสดงพร้อมกัน {displayDivisions.length} รุ่น</span>}
            </div>
          )}
          <p className="w-full text-xs text-indigo-800">{displayHint(shownTypes)}</p>
        </div>
      )}

      {current && (
        <section className="rounded-lg bg-white p-4 shadow-sm">
          <h2 className="text-lg font-bold text-gray-900">{texts.heading}</h2>
          <p className="mb-3 mt-1 text-xs text-gray-500">
            {texts.explanation}
            {absentCount > 0 && <span className="text-amber-700"> · ไม่มาแข่งขัน {absentCount} คน (อยู่ท้ายตาราง)</span>}
          </p>
          {table}
        </section>
      )}
    </div>
  );
}
