import type { Team } from "../domain/records";
import { PrintHeader } from "../export/PrintHeader";
import { useEveryRowDrawn } from "../paper/useEveryRowDrawn";
import { sexText, type TabView } from "./grouping-logic";
import { countsText, listRows, listTableName, printSections } from "./grouping-print";

/**
 * The group lists of the selected tab as they print and export: hidden on screen, one section
 * per side, each side after the first on a new page. Cells shown on a group's first row only
 * still export on every row. They are drawn only while the page prints or the export reads it:
 * a row for every placed player is a long list that the screen never shows; and not while the
 * page prints a sheet of its own instead (`hidden`).
 */
export function GroupsPageLists({ view, teams, hidden }: { view: TabView; teams: readonly Team[]; hidden: boolean }) {
  const drawn = useEveryRowDrawn();
  if (!drawn || hidden) return null;
  return (
    <div className="hidden print:block">
      {!view.split && <PrintHeader title={view.label} subtitle={countsText(view.groups.length, view.placed.size)} />}
      {printSections(view).map((section, i) => {
        return (
          <section key={section.sex ?? "all"} style={i > 0 ? { breakBefore: "page" } : undefined}>
            {section.sex && (
              <PrintHeader
                title={`${view.label} — ${sexText(section.sex)}`}
                subtitle={countsText(section.groups.length, section.playerCount)}
              />
            )}
            <table data-export-title={listTableName(view, section.sex)} className="mb-6 w-full border-collapse text-sm">
              <thead>
                <tr className="border-b-2 border-gray-800 text-left">
                  <th className="px-2 py-1">กลุ่ม</th>
                  <th className="px-2 py-1">คอร์สเริ่ม</th>
                  <th className="px-2 py-1">ช่วงอายุ</th>
                  <th className="px-2 py-1">ลำดับ</th>
                  <th className="px-2 py-1">ชื่อ</th>
                  <th className="px-2 py-1">เพศ</th>
                  <th className="px-2 py-1">จังหวัด</th>
                  {view.pairTab && <th className="px-2 py-1">คู่</th>}
                </tr>
              </thead>
              {listRows(view, section, teams).map((groupRows) => (
                <tbody key={groupRows[0].key} style={{ breakInside: "avoid" }}>
                  {groupRows.map((row) => (
                    <tr key={row.key} className={row.first ? "border-t-2 border-gray-500" : "border-t border-gray-200"}>
                      <td className="px-2 py-1 font-semibold" data-export-value={row.groupName}>
                        {row.first ? row.groupName : ""}
                      </td>
                      <td className="px-2 py-1" data-export-value={row.startCourse}>
                        {row.first ? row.startCourse : ""}
                      </td>
                      <td className="px-2 py-1" data-export-value={row.division}>
                        {row.first ? row.division : ""}
                      </td>
                      <td className="px-2 py-1">{row.place}</td>
                      <td className="px-2 py-1">{row.name}</td>
                      <td className="px-2 py-1">{row.sex}</td>
                      <td className="px-2 py-1">{row.province}</td>
                      {view.pairTab && <td className="px-2 py-1">{row.pair}</td>}
                    </tr>
                  ))}
                </tbody>
              ))}
            </table>
          </section>
        );
      })}
    </div>
  );
}
