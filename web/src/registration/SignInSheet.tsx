// The printed sign-in sheet of a grouping tab: the players group by group, each with a line to
// sign on, one block per side of the tab. It exists only while its print runs.

import type { CSSProperties } from "react";
import { PrintHeader } from "../export/PrintHeader";
import { sexText, type TabView } from "./grouping-logic";
import { printSections } from "./grouping-print";
import { NameWords } from "./NameWords";
import { signInGroups, signInSubtitle, signInTitle, type SignInRow } from "./sign-in-rows";

export interface SignInSheetProps {
  view: TabView;
  eventDate: string | null;
}

const SIGNATURE_WIDTH = "45mm";
/** The group column's content (34 mm less the cell's padding): a longer group name is cut. */
const GROUP_WIDTH = "30mm";
/** A word of a name wider than this breaks inside it, so that it cannot push the sheet off the paper. */
const LONGEST_WORD = "45mm";
/** A province wider than this goes on over more lines; every province of the country is narrower. */
const LONGEST_PROVINCE = "50mm";
const HEAVY_RULE = "2px solid #1f2937";
const THIN_RULE = "1px solid #d1d5db";

function ruleAbove(row: SignInRow): string {
  if (row.groupStart) return HEAVY_RULE;
  return row.number !== null ? THIN_RULE : "none";
}

export function SignInSheet({ view, eventDate }: SignInSheetProps) {
  return (
    <>
      {printSections(view).map((section, i) => {
        const showSexColumn = section.sex === null;
        return (
          <div key={section.sex ?? "all"} data-sign-in-block="" style={i > 0 ? { breakBefore: "page" } : undefined}>
            <PrintHeader title={signInTitle(view.type, section.sex)} subtitle={signInSubtitle(eventDate, section)} />
            {/* The names take what the other columns leave; a province is whole on one line. */}
            <table className="w-full border-collapse text-sm">
              <colgroup>
                <col style={{ width: "34mm" }} />
                <col style={{ width: "9mm" }} />
                <col />
                {showSexColumn && <col style={{ width: "12mm" }} />}
                <col />
                <col style={{ width: SIGNATURE_WIDTH }} />
              </colgroup>
              <thead>
                <tr className="whitespace-nowrap text-left text-xs" style={{ borderBottom: HEAVY_RULE }}>
                  <th className="px-2 py-1">กลุ่ม</th>
                  <th className="px-2 py-1 text-center">ที่</th>
                  <th className="px-2 py-1">ชื่อ-สกุล</th>
                  {showSexColumn && <th className="px-2 py-1">เพศ</th>}
                  <th className="px-2 py-1">จังหวัด</th>
                  <th className="px-2 py-1">ลายมือชื่อ</th>
                </tr>
              </thead>
              {signInGroups(view, section).map((rows) => (
                // A group's rows stay together on one page (paper/paper.ts).
                <tbody key={rows[0].key} className="break-inside-avoid">
                  {rows.map((row) => {
                    const rule: CSSProperties = { borderTop: ruleAbove(row) };
                    return (
                      <tr key={row.key} style={rule}>
                        {row.groupStart && (
                          <td rowSpan={rows.length} className="px-2 py-1 align-top">
                            <div className="truncate-x font-bold" style={{ maxWidth: GROUP_WIDTH }}>
                              {row.groupName}
                            </div>
                            {row.division !== null && (
                              <div className="truncate-x text-xs text-gray-500" style={{ maxWidth: GROUP_WIDTH }}>
                                {row.division}
                              </div>
                            )}
                          </td>
                        )}
                        <td className="px-2 py-1 text-center">{row.number ?? ""}</td>
                        <td className="px-2 py-1">
                          <NameWords name={row.athlete?.name ?? ""} longWord="wrap" maxWordWidth={LONGEST_WORD} />
                        </td>
                        {showSexColumn && <td className="whitespace-nowrap px-2 py-1">{sexText(row.athlete?.sex)}</td>}
                        <td className="px-2 py-1">
                          <div style={{ width: "max-content", maxWidth: LONGEST_PROVINCE }}>{row.athlete?.province ?? ""}</div>
                        </td>
                        <td className="px-2 pb-1">
                          <div style={{ height: "1.5rem" }} />
                          <div className="border-b border-dotted border-gray-400" />
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              ))}
            </table>
          </div>
        );
      })}
    </>
  );
}
