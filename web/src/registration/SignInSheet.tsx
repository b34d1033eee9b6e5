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
        // The same columns for the head and every group, so that they line up.
        const columns = (
          <colgroup>
            <col style={{ width: "34mm" }} />
            <col style={{ width: "9mm" }} />
            <col />
            {showSexColumn && <col style={{ width: "12mm" }} />}
            <col style={{ width: "32mm" }} />
            <col style={{ width: SIGNATURE_WIDTH }} />
          </colgroup>
        );
        return (
          <div key={section.sex ?? "all"} data-sign-in-block="" style={i > 0 ? { breakBefore: "page" } : undefined}>
            <PrintHeader title={signInTitle(view.type, section.sex)} subtitle={signInSubtitle(eventDate, section)} />
            <table className="w-full table-fixed border-collapse text-sm">
              {columns}
              <thead>
                <tr className="whitespace-nowrap text-left text-xs">
                  <th className="px-2 py-1">กลุ่ม</th>
                  <th className="px-2 py-1 text-center">ที่</th>
                  <th className="px-2 py-1">ชื่อ-สกุล</th>
                  {showSexColumn && <th className="px-2 py-1">เพศ</th>}
                  <th className="px-2 py-1">จังหวัด</th>
                  <th className="px-2 py-1">ลายมือชื่อ</th>
                </tr>
              </thead>
              <tbody>
                {signInGroups(view, section).map((rows) => (
                  // WebKitGTK keeps neither a row group nor a row on one page, but it moves an
                  // unbreakable block on whole: each group is a table of its own in a row of one
                  // cell. Its heavy rule on top also closes the head row.
                  <tr key={rows[0].key} style={{ breakInside: "avoid" }}>
                    <td colSpan={showSexColumn ? 6 : 5} className="p-0">
                      <table className="w-full table-fixed border-collapse" style={{ breakInside: "avoid" }}>
                        {columns}
                        <tbody>
                          {rows.map((row) => {
                            const rule: CSSProperties = { borderTop: ruleAbove(row) };
                            return (
                              <tr key={row.key} style={rule}>
                                {row.groupStart && (
                                  <td rowSpan={rows.length} className="px-2 py-1 align-top">
                                    <div className="truncate-x font-bold">{row.groupName}</div>
                                    {row.division !== null && (
                                      <div className="truncate-x text-xs text-gray-500">{row.division}</div>
                                    )}
                                  </td>
                                )}
                                <td className="px-2 py-1 text-center">{row.number ?? ""}</td>
                                <td className="px-2 py-1">
                                  <NameWords name={row.athlete?.name ?? ""} />
                                </td>
                                {showSexColumn && (
                                  <td className="whitespace-nowrap px-2 py-1">{sexText(row.athlete?.sex)}</td>
                                )}
                                <td className="truncate-x px-2 py-1">{row.athlete?.province ?? ""}</td>
                                <td className="px-2 pb-1">
                                  <div style={{ height: "1.5rem" }} />
                                  <div className="border-b border-dotted border-gray-400" />
                                </td>
                              </tr>
                            );
                          })}
                        </tbody>
                      </table>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        );
      })}
    </>
  );
}
