import { Fragment, memo, useCallback, useMemo } from "react";
import { DivisionOptions } from "../domain/DivisionOptions";
import { uiConfig } from "../domain/config";
import { findAgeDivision } from "../domain/age-divisions";
import { gateInOneNote } from "../scoring/card-status";
import { GateInOneChip } from "../scoring/GateInOneChip";
import { RankBadge } from "../scoring/RankBadge";
import { FittedCols, FittedTable, GappedRows } from "../widgets/FittedTable";
import { USUAL_NAME_REM, columnsOf } from "../widgets/column-widths";
import { remPixels, useMeasuredRows } from "../widgets/useDrawnRows";
import { useTextStyles } from "../widgets/useTextStyles";
import { divisionsApply, winnerGroupLabel, type WinnerGroup } from "./award-categories";
import type { CategoryView } from "./awards-view";
import {
  NO_PRIZE_AT_GATE,
  gateInOneEntryText,
  gateSelectionLabel,
  hitCashText,
  hitGateText,
  hitPrizeKind,
  type HitPrize,
} from "./gate-in-one";
import { GATE_IN_ONE_HEADERS, gateInOneColumnWidths, type GateInOneText } from "./gate-in-one-columns";
import { amountText } from "../domain/money-text";
import { CARD } from "./PageParts";
import {
  ALL_DIVISIONS,
  divisionLabelOf,
  hasRankings,
  prizeForPlace,
  refundSummary,
  shortDivisionLabel,
  togglePrintDivision,
  winnerRows,
  type WinnerRow,
} from "./winner-rows";

/** Room between the columns: first and last cells flush with the card. */
const WINNER_TABLE =
  "w-full text-sm [&_td:first-child]:pl-0 [&_td:last-child]:pr-0 [&_td]:px-2 [&_th:first-child]:pl-0 [&_th:last-child]:pr-0 [&_th]:px-2 [&_th]:whitespace-nowrap";

interface WinnersProps {
  view: CategoryView;
  date: string;
  /** The tournament's format: "open" shows no handicap. */
  format: string;
  division: string;
  setDivision(key: string): void;
  printDivisions: string[];
  setPrintDivisions(keys: string[]): void;
  onShowGateInOne(): void;
  onPrint(): void;
}

/** The winners view: who stands at each prize place of each group, with prize, refund and total. */
export function AwardsWinnersView(props: WinnersProps) {
  const { view, date, format, division } = props;
  const { category, pot, rows, ranking } = view;
  const groups = pot.groups;
  const withDivisions = divisionsApply(category);
  const listed = winnerRows(groups, rows, ranking, division);
  const ranked = hasRankings(groups, ranking);
  const divisionName = division ? (findAgeDivision(division)?.label ?? "") : "";

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-3">
        <h2 className="mr-auto text-lg font-bold text-gray-900">
          ผู้ได้รับรางวัล — {category}
          {division && divisionName && ` ${divisionName}`}
          {view.scored && date && ` — ${date}`}
        </h2>
        {withDivisions && (
          <select
            aria-label="รุ่นอายุ"
            className="rounded border border-gray-300 bg-white px-2 py-1 text-sm print:hidden"
            value={division}
            onChange={(e) => props.setDivision(e.target.value)}
          >
            <DivisionOptions />
          </select>
        )}
        <span className="text-sm text-gray-700">
          เงินคืนต่อคน {refundSummary(groups)}
        </span>
      </div>

      {withDivisions && (
        <div className="flex flex-wrap items-center gap-3 rounded bg-white px-4 py-2 text-sm shadow-sm">
          <span className="font-medium">พิมพ์ประกาศผล:</span>
          {[ALL_DIVISIONS, ...uiConfig.ageDivisions.map((d) => d.key)].map((key) => (
            <label key={key} className="flex items-center gap-1">
              <input
                type="checkbox"
                checked={props.printDivisions.includes(key)}
                onChange={() => {
                  const next = togglePrintDivision(props.printDivisions, key);
                  if (next) props.setPrintDivisions(next);
                }}
              />
              {key === ALL_DIVISIONS ? "อันดับรวมทุกรุ่น" : findAgeDivision(key)?.label}
            </label>
          ))}
          <button
            type="button"
            className="ml-auto rounded bg-primary px-3 py-1.5 text-sm font-medium text-white hover:bg-primary/90"
            onClick={props.onPrint}
          >
            🖨️ พิมพ์ประกาศผล
          </button>
        </div>
      )}

      <div className={`grid grid-cols-1 gap-4 ${groups.length === 2 ? "xl:grid-cols-2" : ""}`}>
        {groups.map((group) => (
          <section key={group.key} className={CARD}>
            {groups.length > 1 && <h3 className="mb-2 font-semibold text-gray-800">{group.label}</h3>}
            <WinnerTable
              title={`ผู้ได้รับรางวัล ${category} ${group.label}`}
              rows={listed.filter((row) => row.group.key === group.key)}
              view={view}
              ranked={ranked}
              open={format === "open"}
            />
          </section>
        ))}
      </div>
      {!ranked && (
        <p className="text-sm text-gray-500">
          ประเภทนี้ยังไม่มีใบคะแนนในระบบ — แสดงเฉพาะยอดเงินรายอันดับ ไว้จับคู่กับผู้ชนะที่ชมรมตัดสินเอง
        </p>
      )}
      {view.scored && <GateInOneBlock view={view} date={date} onShowGateInOne={props.onShowGateInOne} />}
    </div>
  );
}

function WinnerTable({
  title,
  rows,
  view,
  ranked,
  open,
}: {
  title: string;
  rows: WinnerRow[];
  view: CategoryView;
  ranked: boolean;
  open: boolean;
}) {
  const columns = 3 + 1 + (ranked ? (open ? 2 : 4) : 0);
  let previousKind: boolean | null = null;
  const anyDivision = rows.some((row) => row.byDivision);
  return (
    <table data-export-title={title} className={WINNER_TABLE}>
      <thead>
        <tr className="border-b text-left text-gray-600">
          <th className="py-2">อันดับ</th>
          {ranked && (
            <>
              <th className="py-2">ชื่อ</th>
              <th className="py-2 text-right">คะแนน</th>
              {!open && (
                <>
                  <th className="py-2 text-right">HCP</th>
                  <th className="py-2 text-right">สุทธิ</th>
                </>
              )}
            </>
          )}
          <th className="py-2 text-right">รางวัล</th>
          <th className="py-2 text-right">เงินคืน</th>
          <th className="py-2 text-right">รับจริง</th>
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 && (
          <tr>
            <td colSpan={columns} className="py-4 text-center text-gray-500">
              ยังไม่มีผลการแข่งขันของวันนี้
            </td>
          </tr>
        )}
        {rows.map((row, i) => {
          const prize = prizeForPlace(view.rows, row.key, row.rank);
          const refundGiven = row.refund === 0 && row.group.refundPerPerson > 0;
          const section =
            anyDivision && row.byDivision !== previousKind ? (row.byDivision ? "รุ่นอายุ" : "อันดับรวม") : null;
          previousKind = row.byDivision;
          const entry = row.row;
          const note = entry ? gateInOneNote(entry.gates) : null;
          const divisionLabel = divisionLabelOf(row.key) ?? "";
          return (
            <Fragment key={i}>
              {section && (
                <tr>
                  <td colSpan={columns} className="bg-gray-50 px-2 py-1 text-xs font-semibold text-gray-500">
                    {section}
                  </td>
                </tr>
              )}
              <tr className="border-b border-gray-100">
                {row.byDivision ? (
                  <td className="py-1.5" data-export-value={`${divisionLabel} อันดับ ${row.rank}`}>
                    <span className="whitespace-nowrap rounded-full bg-indigo-50 px-2 py-0.5 text-xs font-semibold text-indigo-700">
                      {shortDivisionLabel(divisionLabel)}
                    </span>
                    {row.rank > 1 && <span className="ml-1 text-xs text-gray-500">อันดับ {row.rank}</span>}
                  </td>
                ) : (
                  <td className="py-1.5" data-export-value={String(row.rank)}>
                    <RankBadge rank={row.rank} />
                  </td>
                )}
                {ranked && (
                  <>
                    <td className="py-1.5">
                      {entry && (
                        <>
                          <div>{entry.athlete.name}</div>
                          {(note || entry.tieNote) && (
                            <div className="flex flex-wrap items-center gap-1">
                              {note && <GateInOneChip note={note} />}
                              {entry.tieNote && (
                                <span className="text-xs text-amber-700">คะแนนเท่ากัน · {entry.tieNote}</span>
                              )}
                            </div>
                          )}
                        </>
                      )}
                    </td>
                    <td className="py-1.5 text-right">{entry?.total ?? ""}</td>
                    {!open && (
                      <>
                        <td className="py-1.5 text-right">{entry?.handicap ?? ""}</td>
                        <td className="py-1.5 text-right">{entry?.netScore ?? ""}</td>
                      </>
                    )}
                  </>
                )}
                <td className="py-1.5 text-right">{prize === 0 ? "-" : amountText(prize)}</td>
                <td className="py-1.5 text-right" title={refundGiven ? "ได้เงินคืนในแถวด้านบนแล้ว" : undefined}>
                  {refundGiven ? "-" : amountText(row.refund)}
                </td>
                <td className="py-1.5 text-right font-bold">{amountText(prize + row.refund)}</td>
              </tr>
            </Fragment>
          );
        })}
      </tbody>
    </table>
  );
}

/** The classes of each kind of text the Gate-in-One list's widths are measured in. */
const GATE_IN_ONE_TEXTS: Readonly<Record<GateInOneText, string>> = { head: "px-2 font-bold", cell: "px-2", small: "text-xs" };
const LIST_TEXT = "text-sm";
const GATE_IN_ONE_COLUMNS = 6;

/**
 * The day's Gate-in-One hits with what each earns. A day can have thousands: only the rows near
 * the screen are drawn, every row for print and export.
 */
function GateInOneBlock({ view, date, onShowGateInOne }: { view: CategoryView; date: string; onShowGateInOne(): void }) {
  const { entries, hitPrizes, day, gateInOneFunding, pot } = view;
  const summary =
    entries.length === 0
      ? "ไม่มีรางวัล Gate in One"
      : entries.map((entry) => `${gateSelectionLabel(entry.gates)}: ${gateInOneEntryText(entry)}`).join(" · ");
  const { samples, styles } = useTextStyles(GATE_IN_ONE_TEXTS, LIST_TEXT);
  const sizes = useMemo(
    () => styles && gateInOneColumnWidths(hitPrizes, pot.groups, styles, USUAL_NAME_REM * remPixels()),
    [hitPrizes, pot.groups, styles],
  );
  const keys = useMemo(() => hitPrizes.map((_, i) => String(i)), [hitPrizes]);
  // Read once: the list asks for every unmeasured row's height on each measuring pass.
  const rowPx = useMemo(() => HIT_ROW_REM * remPixels() + 1, []);
  const estimate = useCallback(() => rowPx, [rowPx]);
  const list = useMeasuredRows({ keys, estimate, ready: sizes !== null });
  return (
    <section className={CARD}>
      <div className="mb-2 flex flex-wrap items-baseline gap-2">
        <h3 className="font-semibold text-gray-900">Gate in One</h3>
        <span className="text-sm text-gray-600">{summary}</span>
        <button type="button" className="text-sm text-primary underline print:hidden" onClick={onShowGateInOne}>
          กำหนดรางวัล
        </button>
      </div>
      {samples}
      <FittedTable
        data-export-title={`Gate in One ${view.category}`}
        rowCount={hitPrizes.length}
        collapse
        least={sizes?.least ?? null}
        className={WINNER_TABLE}
      >
        <colgroup>
          <FittedCols columns={columnsOf(GATE_IN_ONE_HEADERS)} widths={sizes?.widths} free="name" />
        </colgroup>
        <thead>
          <tr aria-rowindex={1} className="border-b text-left text-gray-600">
            <th className="py-2">{GATE_IN_ONE_HEADERS.place}</th>
            <th className="py-2">{GATE_IN_ONE_HEADERS.name}</th>
            <th className="py-2">{GATE_IN_ONE_HEADERS.province}</th>
            <th className="py-2">{GATE_IN_ONE_HEADERS.gate}</th>
            <th className="py-2">{GATE_IN_ONE_HEADERS.prize}</th>
            <th className="py-2 text-right">{GATE_IN_ONE_HEADERS.cash}</th>
          </tr>
        </thead>
        <tbody ref={list.bodyRef} onFocus={list.onFocus}>
          {hitPrizes.length === 0 ? (
            <tr>
              <td colSpan={GATE_IN_ONE_COLUMNS} className="py-4 text-center text-gray-500">
                {date
                  ? "ยังไม่มีใครตีได้ Gate in One ในวันนี้ — กรอก 1 สโตรกในหน้ากระดานคะแนน แล้วชื่อจะขึ้นที่นี่เอง"
                  : "ยังไม่มีผลการแข่งขัน"}
              </td>
            </tr>
          ) : (
            <GappedRows rows={list.rows} gapAfter={list.gapAfter} columns={GATE_IN_ONE_COLUMNS} keyOf={(index) => keys[index]}>
              {(index) => <HitLine prize={hitPrizes[index]} groups={pot.groups} index={index} measure={list.measure} />}
            </GappedRows>
          )}
        </tbody>
        {hitPrizes.length > 0 && (
          <tfoot>
            <tr className="font-semibold">
              <td colSpan={5} className="py-2">
                รวม Gate in One — ตีได้ {day.athletes} คน รวม {hitPrizes.length} ครั้ง
                {day.items > 0 && ` · รางวัลอื่น ๆ ${day.items} รายการ`}
                {gateInOneFunding.budget > 0 && gateInOneFunding.reserve > 0 && (
                  <span className="ml-2 text-xs text-amber-700">
                    งบรางวัล {amountText(gateInOneFunding.budget)} + สำรอง {amountText(gateInOneFunding.reserve)}
                  </span>
                )}
              </td>
              <td className="py-2 text-right">{amountText(day.cash)}</td>
            </tr>
          </tfoot>
        )}
      </FittedTable>
    </section>
  );
}

// A hit's row on screen: one line of the list's text and its padding, in rem.
const HIT_ROW_REM = 2;

interface HitLineProps {
  prize: HitPrize;
  groups: readonly WinnerGroup[];
  index: number;
  measure: (element: HTMLElement | null) => void;
}

const HitLine = memo(function HitLine({ prize: { hit, cash, items }, groups, index, measure }: HitLineProps) {
  const kind = hitPrizeKind(cash, items);
  return (
    <tr ref={measure} data-index={index} aria-rowindex={index + 2} className="border-b border-gray-100">
      <td className="py-1.5">{index + 1}</td>
      <td className="py-1.5">
        {hit.athlete.name} <span className="text-xs text-gray-500">{winnerGroupLabel(hit.athlete.sex, groups)}</span>
      </td>
      <td className="py-1.5">{hit.athlete.province}</td>
      <td className="py-1.5">{hitGateText(hit)}</td>
      <td className="py-1.5">{kind ?? <span className="text-gray-500">{NO_PRIZE_AT_GATE}</span>}</td>
      <td className="py-1.5 text-right">{hitCashText(cash)}</td>
    </tr>
  );
});
