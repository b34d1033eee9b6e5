import { useEffect, useState } from "react";
import { ExportMenu } from "../export/ExportMenu";
import { PrintHeader } from "../export/PrintHeader";
import { useTournaments } from "../tournaments/useTournaments";
import { usePersistedState } from "../widgets/usePersistedState";
import {
  ADD_GAME,
  NO_TOURNAMENT,
  PAGE_TITLE,
  averageText,
  cellText,
  commitOf,
  genderKey,
  handicapRows,
  handicapTitle,
  helpText,
  isEntryMode,
  isHandicapSex,
  modeKey,
  modeSubtitle,
  noAthletesText,
  type CellCommit,
  type EntryMode,
  type HandicapSex,
} from "./handicap-page";
import { useHandicapData } from "./useHandicapData";

const CELL = "px-3 py-2 print:px-1.5";
const NUMBER_CELL = `${CELL} text-right tabular-nums`;
const BUTTON =
  "rounded px-3 py-1.5 text-sm font-medium shadow-sm ring-1 ring-gray-300 disabled:cursor-not-allowed disabled:opacity-50";

/** The handicap page: practice scores game by game, each athlete's average and handicap. */
export function HandicapPage() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const data = useHandicapData(tournamentId);
  const [sex, setSex] = usePersistedState<HandicapSex>(tournamentId && genderKey(tournamentId), "male", isHandicapSex);
  const [mode, setMode] = usePersistedState<EntryMode>(tournamentId && modeKey(tournamentId), "stroke", isEntryMode);

  const title = handicapTitle(sex);
  const subtitle = modeSubtitle(mode);
  const games = Array.from({ length: data.gameCount }, (_, i) => i + 1);
  const rows = handicapRows(data.athletes, data.grid, data.gameCount, sex);

  const commit = (athleteId: string, game: number, change: CellCommit) => {
    if (!current || change.kind === "none") return;
    void data.saveScore(athleteId, game, change.kind === "delete" ? null : change.score);
  };

  return (
    <div>
      <PrintHeader title={title} subtitle={subtitle} />
      <div className="mb-4 flex flex-wrap items-center gap-3 print:hidden">
        <h1 className="mr-auto text-2xl font-bold text-gray-800">{PAGE_TITLE}</h1>
        {current && <ExportMenu title={title} subtitle={subtitle} />}
        <div className="flex overflow-hidden rounded ring-1 ring-primary" role="group" aria-label="โหมดการกรอก">
          {(["stroke", "vsPar"] as const).map((m) => (
            <button
              key={m}
              type="button"
              aria-pressed={mode === m}
              onClick={() => setMode(m)}
              className={`px-3 py-1.5 text-sm font-medium ${mode === m ? "bg-primary text-white" : "bg-white text-primary hover:bg-primary/5"}`}
            >
              {m === "stroke" ? "Stroke" : "vs Par"}
            </button>
          ))}
        </div>
        <select
          title="เพศ"
          aria-label="เพศ"
          value={sex}
          onChange={(e) => setSex(isHandicapSex(e.target.value) ? e.target.value : "male")}
          className="rounded border border-gray-300 bg-white px-3 py-1.5 text-sm"
        >
          <option value="male">ชาย</option>
          <option value="female">หญิง</option>
        </select>
        <button type="button" onClick={data.addGame} className={`${BUTTON} bg-white text-gray-800 hover:bg-gray-50`}>
          {ADD_GAME}
        </button>
      </div>
      {data.error !== null && (
        <div
          role="alert"
          className="mb-4 whitespace-pre-line rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700 print:hidden"
        >
          {data.error}
        </div>
      )}
      {!current && (
        <div className="mb-4 rounded border border-yellow-300 bg-yellow-50 px-4 py-3 text-sm text-yellow-800 print:hidden">
          {NO_TOURNAMENT}
        </div>
      )}
      <p className="mb-4 text-sm text-gray-600 print:hidden">{helpText()}</p>
      <section className="rounded-lg bg-white p-6 shadow print:p-0 print:shadow-none">
        <div className="overflow-x-auto">
          <table data-export-title={title} className="w-full text-sm">
            <thead>
              <tr className="border-b-2 border-gray-200 text-left text-gray-600">
                <th className={`w-14 ${CELL}`}>ลำดับ</th>
                <th className={CELL}>ชื่อ</th>
                {games.map((game) => (
                  <th key={game} className={`${CELL} whitespace-nowrap text-center`}>
                    เกม {game}
                  </th>
                ))}
                <th className={`${CELL} whitespace-nowrap text-right`}>เล่นแล้ว</th>
                <th className={`${CELL} whitespace-nowrap text-right`}>ค่าเฉลี่ย</th>
                <th className={`${CELL} text-right`}>HCP</th>
              </tr>
            </thead>
            <tbody>
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={games.length + 5} className="px-3 py-6 text-center text-gray-500">
                    {noAthletesText(sex)}
                  </td>
                </tr>
              ) : (
                rows.map((row, i) => (
                  <tr key={row.athlete.id} className="border-b border-gray-100 break-inside-avoid">
                    <td className={CELL}>{i + 1}</td>
                    <td className={CELL}>{row.athlete.name}</td>
                    {games.map((game) => (
                      <td key={game} className="px-1 py-1 text-center">
                        <GameCell
                          label={`${row.athlete.name} เกม ${game}`}
                          stored={data.grid.get(row.athlete.id)?.get(game)}
                          mode={mode}
                          onCommit={(change) => commit(row.athlete.id, game, change)}
                        />
                      </td>
                    ))}
                    <td className={NUMBER_CELL}>{row.played}</td>
                    <td className={NUMBER_CELL}>{averageText(row.average, mode)}</td>
                    <td className={`${NUMBER_CELL} font-semibold`}>{row.handicap ?? "-"}</td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </div>
      </section>
    </div>
  );
}

interface GameCellProps {
  label: string;
  stored: number | undefined;
  mode: EntryMode;
  onCommit: (change: CellCommit) => void;
}

/**
 * One game's score as a number field. It is set up again from the stored score whenever that or
 * the mode changes; leaving it commits its text. Text the field cannot read as a number (such as
 * "1e") commits nothing, so it never counts as an emptied field.
 */
function GameCell({ label, stored, mode, onCommit }: GameCellProps) {
  const [text, setText] = useState(() => cellText(stored, mode));
  useEffect(() => setText(cellText(stored, mode)), [stored, mode]);
  return (
    <input
      type="number"
      aria-label={label}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={(e) => {
        if (!e.currentTarget.validity.badInput) onCommit(commitOf(e.currentTarget.value, stored, mode));
      }}
      className="w-16 rounded border border-gray-300 px-2 py-1 text-center tabular-nums print:border-0 print:bg-transparent print:p-0"
    />
  );
}
