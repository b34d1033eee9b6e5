import { memo, useEffect, useMemo, useRef, useState } from "react";
import { ExportMenu } from "../export/ExportMenu";
import { PrintHeader } from "../export/PrintHeader";
import { useTournaments } from "../tournaments/useTournaments";
import { usePersistedState } from "../widgets/usePersistedState";
import { FittedCol, FittedTable, GappedRows } from "../widgets/FittedTable";
import { USUAL_NAME_REM } from "../widgets/column-widths";
import { remPixels, useDrawnRows } from "../widgets/useDrawnRows";
import { useTextStyles } from "../widgets/useTextStyles";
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
  type HandicapRow,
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
import {
  HANDICAP_HEADERS,
  gameHeader,
  handicapColumnWidths,
  handicapText,
  type HandicapColumn,
  type HandicapText,
} from "./handicap-columns";
import { useHandicapData } from "./useHandicapData";

const PAD = "px-3";
const CELL = `${PAD} py-2 print:px-1.5`;
// On screen every row is one line of fixed height (ROW_REM and its 1 px rule, the class h-10 of
// the cells' blocks: change them together), so that only the rows near the screen need be drawn.
// The columns are as wide as their widest content among all the rows, measured from the list
// (handicap-columns.ts), so that no number or field is cut; the names take the rest, and at least
// the widest name up to a usual name's width (the table scrolls sideways in a narrow window); a
// longer name ends in an ellipsis, clipped across only (Thai marks above the line stay whole).
// On paper the rows grow with their names as before.
const ROW_REM = 2.5;
/** The width of a game's number field (its class w-16), in rem. */
const FIELD_REM = 4;
const RULE = "border-b border-gray-100";
const LINE = "flex h-10 items-center print:block print:h-auto print:py-2";
const INNER = `${LINE} ${PAD} print:px-1.5`;
const GAME_PAD = "px-1";
const GAME = `${LINE} justify-center ${GAME_PAD} print:px-1.5 print:text-center`;
const NUMBER = `${INNER} justify-end tabular-nums print:text-right`;
const STRONG = "font-semibold";
const HEAD_TEXT = "font-bold";
const HEAD = `border-b-2 border-gray-200 ${HEAD_TEXT}`;
const TABLE_TEXT = "text-sm";
/** The classes of each kind of text the column widths are measured in. */
const TEXTS: Readonly<Record<HandicapText, string>> = {
  head: `${HEAD_TEXT} ${PAD}`,
  cell: PAD,
  game: GAME_PAD,
  strong: STRONG,
};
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
  const games = useMemo(() => Array.from({ length: data.gameCount }, (_, i) => i + 1), [data.gameCount]);
  const rows = useMemo(
    () => handicapRows(data.athletes, data.grid, data.gameCount, sex),
    [data.athletes, data.grid, data.gameCount, sex],
  );

  const commit = (athleteId: string, game: number, change: CellCommit) => {
    if (!current || change.kind === "none") return;
    void data.saveScore(athleteId, game, change.kind === "delete" ? null : change.score);
  };
  // The lines keep their handler from drawing to drawing: a drawn line is drawn again only when
  // its own scores change.
  const latestCommit = useRef(commit);
  latestCommit.current = commit;
  const onCommit = useMemo(
    () => (athleteId: string, game: number, change: CellCommit) => latestCommit.current(athleteId, game, change),
    [],
  );
  const keys = useMemo(() => rows.map((row) => row.athlete.id), [rows]);
  const { samples, styles } = useTextStyles(TEXTS, TABLE_TEXT);
  const columns = useMemo(() => {
    if (!styles) return null;
    const rem = remPixels();
    return handicapColumnWidths(rows, games, mode, styles, { nameCap: USUAL_NAME_REM * rem, field: FIELD_REM * rem });
  }, [rows, games, mode, styles]);
  const drawn = useDrawnRows({ keys, rowRem: ROW_REM, ready: columns !== null });
  const width = (column: HandicapColumn) => columns?.widths[column];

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
        {samples}
        <FittedTable
          data-export-title={title}
          rowCount={rows.length}
          className={TABLE_TEXT}
          least={columns?.least ?? null}
        >
          <colgroup>
            <FittedCol width={width("place")} />
            <FittedCol />
            {games.map((game, i) => (
              <FittedCol key={game} width={columns?.games[i]} />
            ))}
            <FittedCol width={width("played")} />
            <FittedCol width={width("average")} />
            <FittedCol width={width("handicap")} />
          </colgroup>
          <thead>
            <tr aria-rowindex={1} className="border-b-2 border-gray-200 text-left text-gray-600">
              <th className={`w-14 ${HEAD} ${CELL}`}>{HANDICAP_HEADERS.place}</th>
              <th className={`${HEAD} ${CELL}`}>{HANDICAP_HEADERS.name}</th>
              {games.map((game) => (
                <th key={game} className={`${HEAD} ${CELL} whitespace-nowrap text-center`}>
                  {gameHeader(game)}
                </th>
              ))}
              <th className={`${HEAD} ${CELL} whitespace-nowrap text-right`}>{HANDICAP_HEADERS.played}</th>
              <th className={`${HEAD} ${CELL} whitespace-nowrap text-right`}>{HANDICAP_HEADERS.average}</th>
              <th className={`${HEAD} ${CELL} text-right`}>{HANDICAP_HEADERS.handicap}</th>
            </tr>
          </thead>
          <tbody ref={drawn.bodyRef} onFocus={drawn.onFocus}>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={games.length + 5} className="px-3 py-6 text-center text-gray-500">
                  {noAthletesText(sex)}
                </td>
              </tr>
            ) : (
              <GappedRows rows={drawn.rows} gapAfter={drawn.gapAfter} columns={games.length + 5} keyOf={(index) => keys[index]}>
                {(index) => (
                  <HandicapLine
                    row={rows[index]}
                    index={index}
                    games={games}
                    scores={data.grid.get(keys[index])}
                    mode={mode}
                    onCommit={onCommit}
                  />
                )}
              </GappedRows>
            )}
          </tbody>
        </FittedTable>
      </section>
    </div>
  );
}

interface LineProps {
  row: HandicapRow;
  /** The row's place in the table, from 0. */
  index: number;
  games: number[];
  scores: ReadonlyMap<number, number> | undefined;
  mode: EntryMode;
  onCommit: (athleteId: string, game: number, change: CellCommit) => void;
}

const HandicapLine = memo(function HandicapLine({ row, index, games, scores, mode, onCommit }: LineProps) {
  return (
    <tr data-row-key={row.athlete.id} aria-rowindex={index + 2} className="border-b border-gray-100 break-inside-avoid">
      <td className={RULE}>
        <div className={INNER}>{index + 1}</div>
      </td>
      <td className={RULE}>
        <div className={INNER} title={row.athlete.name}>
          <span className="truncate-x print:whitespace-normal">{row.athlete.name}</span>
        </div>
      </td>
      {games.map((game) => (
        <td key={game} className={RULE}>
          <div className={GAME}>
            <GameCell
              label={`${row.athlete.name} เกม ${game}`}
              stored={scores?.get(game)}
              mode={mode}
              onCommit={(change) => onCommit(row.athlete.id, game, change)}
            />
          </div>
        </td>
      ))}
      <td className={RULE}>
        <div className={NUMBER}>{row.played}</div>
      </td>
      <td className={RULE}>
        <div className={NUMBER}>{averageText(row.average, mode)}</div>
      </td>
      <td className={RULE}>
        <div className={`${NUMBER} ${STRONG}`}>{handicapText(row.handicap)}</div>
      </td>
    </tr>
  );
});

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
 *
 * On paper its text is plain text: a field is a box of the engine's own with an editor inside,
 * and thousands of them (every row of a large tournament, a field for each game) made the print
 * cost twice and more what the same text does. The field with the focus stays, as it is, so that
 * the focus and what is typed there are where they were once the page is back.
 */
function GameCell({ label, stored, mode, onCommit }: GameCellProps) {
  const [text, setText] = useState(() => cellText(stored, mode));
  useEffect(() => setText(cellText(stored, mode)), [stored, mode]);
  return (
    <>
      <span className="hidden tabular-nums print:inline print:[&:has(+input:focus)]:hidden">{text}</span>
      <input
        type="number"
        aria-label={label}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={(e) => {
          if (!e.currentTarget.validity.badInput) onCommit(commitOf(e.currentTarget.value, stored, mode));
        }}
        className="w-16 rounded border border-gray-300 px-2 py-1 text-center tabular-nums print:border-0 print:bg-transparent print:p-0 print:[&:not(:focus)]:hidden"
      />
    </>
  );
}
