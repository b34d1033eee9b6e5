import { todayThaiLong } from "../domain/dates";
import { useTournaments } from "../tournaments/useTournaments";
import { PRINTED_ON_PREFIX, tournamentLine } from "./export-texts";

export interface PrintHeaderProps {
  title: string;
  subtitle?: string;
}

/**
 * The head of every printed page: the product and the print date, the page's title, and the
 * tournament with its venue and the subtitle. Hidden on screen.
 *
 * It often starts a section on a new page. Thai marks stacked above a letter reach higher than
 * the box of its first line, and whatever ink lies above a section's top prints at the foot of
 * the page before: the top padding keeps that ink inside the header (as the print stylesheet
 * does for headings).
 */
export function PrintHeader({ title, subtitle }: PrintHeaderProps) {
  const tournament = useTournaments().current;
  const line = tournamentLine(tournament, subtitle);
  return (
    <header className="mb-4 hidden border-b-2 border-gray-800 pb-3 pt-1 print:block">
      <div className="flex justify-between text-xs text-gray-500">
        <span>Tallyrook</span>
        <span>{PRINTED_ON_PREFIX + todayThaiLong()}</span>
      </div>
      <h1 className="mt-1 text-2xl font-bold text-gray-900">{title}</h1>
      {line !== "" && <div className="mt-1 text-sm text-gray-700">{line}</div>}
    </header>
  );
}
