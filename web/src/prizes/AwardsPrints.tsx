import type { ReactNode } from "react";
import { gateInOneNote, waitingNote } from "../scoring/card-status";
import { divisionsApply } from "./award-categories";
import type { AwardsViewName } from "./awards-editing";
import type { CategoryView } from "./awards-view";
import { useEveryRowDrawn } from "../paper/useEveryRowDrawn";
import { gateSelectionLabel, hitGateText, hitPrizeText } from "./gate-in-one";
import { amountText } from "../domain/money-text";
import { amountValue } from "./prize-rows";
import type { RankedWinner } from "./winner-ranking";
import {
  ALL_DIVISIONS,
  announcementSections,
  prizeForPlace,
  prizeListSections,
  recipientText,
} from "./winner-rows";

interface PrintsProps {
  view: CategoryView;
  viewName: AwardsViewName;
  format: string;
  printDivisions: readonly string[];
}

const TABLE = "w-full border-collapse text-sm [&_td]:border [&_td]:border-gray-400 [&_td]:px-2 [&_td]:py-1 [&_th]:border [&_th]:border-gray-400 [&_th]:bg-gray-100 [&_th]:px-2 [&_th]:py-1 [&_th:not(.text-right)]:text-left";
/** A printed table whose first column holds a place number. */
const PLACES_TABLE = `${TABLE} [&_th:first-child]:w-16`;

/** What only prints (and goes into a PDF): the announcement, the prize list or the Gate-in-One prizes. */
export function AwardsPrints({ view, viewName, format, printDivisions }: PrintsProps) {
  return (
    <div className="hidden space-y-6 print:block">
      {viewName === "winners" && <WinnersPrint view={view} format={format} printDivisions={printDivisions} />}
      {viewName === "setup" && <PrizeListPrint view={view} />}
      {viewName === "gio" && view.scored && <GateInOnePrizesPrint view={view} />}
      {viewName !== "gio" && <GateInOneAnnouncement view={view} />}
    </div>
  );
}

function Section({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <section className="break-inside-avoid">
      {title && <h2 className="mb-2 text-lg font-bold">{title}</h2>}
      {children}
    </section>
  );
}

/** The winner's name as the announcement prints it: with an unfinished course and a Gate in One. */
function printedName(entry: RankedWinner): string {
  if (entry.gates.length === 0) return entry.athlete.name;
  const waiting = waitingNote(entry.gates);
  const note = gateInOneNote(entry.gates);
  return [entry.athlete.name, waiting ? `(${waiting})` : "", note ?? ""].filter((part) => part !== "").join(" ");
}

function WinnersPrint({ view, format, printDivisions }: Omit<PrintsProps, "viewName">) {
  const { category, rows, ranking } = view;
  if (!view.scored) {
    if (rows.length === 0) return null;
    return (
      <Section>
        <table data-export-title={`ประกาศผล ${category}`} className={TABLE}>
          <thead>
            <tr>
              <th>รางวัล</th>
              <th>ผู้ได้รับ</th>
              <th className="text-right">บาท</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, i) => (
              <tr key={i}>
                <td>{row.name}</td>
                <td>{recipientText(row, ranking)}</td>
                <td className="text-right">{amountText(amountValue(row.amount))}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Section>
    );
  }
  const divisions = divisionsApply(category) ? printDivisions : [ALL_DIVISIONS];
  const sections = announcementSections(view.pot.groups, rows, ranking, divisions);
  if (sections.length === 0) return <p>ยังไม่มีผลการแข่งขันของวันนี้</p>;
  return (
    <>
      {sections.map((section) => (
        <Section key={section.key} title={section.title}>
          <table data-export-title={`ประกาศผล ${section.title}`} className={PLACES_TABLE}>
            <thead>
              <tr>
                <th>อันดับ</th>
                <th>ชื่อ</th>
                <th>จังหวัด</th>
                <th className="text-right">คะแนน</th>
                {section.hasPrize && <th className="text-right">รางวัล (บาท)</th>}
              </tr>
            </thead>
            <tbody>
              {section.rows.map((entry, i) => {
                const prize = prizeForPlace(rows, section.key, i + 1);
                return (
                  <tr key={i}>
                    <td>{i + 1}</td>
                    <td>{printedName(entry)}</td>
                    <td>{entry.athlete.province}</td>
                    <td className="text-right">{format === "open" ? entry.total : entry.netScore}</td>
                    {section.hasPrize && <td className="text-right">{prize === 0 ? "-" : amountText(prize)}</td>}
                  </tr>
                );
              })}
            </tbody>
          </table>
        </Section>
      ))}
    </>
  );
}

function PrizeListPrint({ view }: { view: CategoryView }) {
  const sheetRows = view.rows.filter((row) => row.sheet === view.activeSheet);
  const sections = prizeListSections(sheetRows, view.targets, view.pot.groups, view.category, view.ranking);
  if (sections.length === 0) return <p>ยังไม่มีรายการรางวัล</p>;
  return (
    <>
      {sections.map((section) => (
        <Section key={section.title} title={section.title}>
          <table data-export-title={section.title} className={PLACES_TABLE}>
            <thead>
              <tr>
                <th>ลำดับ</th>
                <th>รางวัล</th>
                <th>ผู้ได้รับ</th>
                <th>จังหวัด</th>
                <th className="text-right">เงินรางวัล (บาท)</th>
              </tr>
            </thead>
            <tbody>
              {section.rows.map(({ row, place, winner }, i) => (
                <tr key={i}>
                  <td>{place}</td>
                  <td>{row.name}</td>
                  <td>{recipientText(row, view.ranking)}</td>
                  <td>{winner?.athlete.province || "-"}</td>
                  <td className="text-right">{amountText(amountValue(row.amount))}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Section>
      ))}
    </>
  );
}

function GateInOnePrizesPrint({ view }: { view: CategoryView }) {
  return (
    <Section>
      <table data-export-title={`รางวัล Gate in One ${view.category}`} className={PLACES_TABLE}>
        <thead>
          <tr>
            <th>ลำดับ</th>
            <th>เกทที่ได้รางวัล</th>
            <th>รางวัล (ต่อครั้งที่ตีได้)</th>
          </tr>
        </thead>
        <tbody>
          {view.entries.map((entry, i) => (
            <tr key={i}>
              <td>{i + 1}</td>
              <td>{gateSelectionLabel(entry.gates)}</td>
              <td>
                {entry.kind === "cash" ? `เงินสด ${amountText(amountValue(entry.amount))} บาท` : entry.detail}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </Section>
  );
}

/**
 * The day's hits for paper. A day can have thousands, and the table is hidden on screen: its rows
 * are drawn only for print and export.
 */
function GateInOneAnnouncement({ view }: { view: CategoryView }) {
  const { hitPrizes, day } = view;
  const everyRow = useEveryRowDrawn();
  if (hitPrizes.length === 0) return null;
  return (
    <Section title={`Gate in One — ตีได้ ${day.athletes} คน รวม ${hitPrizes.length} ครั้ง`}>
      <table data-export-title="ประกาศผล Gate in One" className={TABLE}>
        <thead>
          <tr>
            <th>ชื่อ</th>
            <th>จังหวัด</th>
            <th>คอร์ส / เกท</th>
            <th>รางวัล</th>
          </tr>
        </thead>
        <tbody>
          {(everyRow ? hitPrizes : []).map(({ hit, cash, items }, i) => (
            <tr key={i}>
              <td>{hit.athlete.name}</td>
              <td>{hit.athlete.province}</td>
              <td>{hitGateText(hit)}</td>
              <td>{hitPrizeText(cash, items)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </Section>
  );
}
