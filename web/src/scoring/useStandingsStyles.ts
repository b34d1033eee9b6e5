import { useMemo } from "react";
import { USUAL_NAME_REM } from "../widgets/column-widths";
import { remPixels } from "../widgets/useDrawnRows";
import { useTextStyles } from "../widgets/useTextStyles";
import { STANDINGS_TEXT, STANDINGS_TEXTS } from "./StandingsCells";
import { BADGE_REM, type StandingsLeast } from "./standings-sizes";

/**
 * The text styles of a standings table (null until known), their hidden samples to put in the
 * table's box, the least widths of the rank badge and the names, and the pixels of one rem.
 */
export function useStandingsStyles() {
  const { samples, styles } = useTextStyles(STANDINGS_TEXTS, STANDINGS_TEXT);
  const rem = useMemo(remPixels, []);
  const least = useMemo<StandingsLeast>(() => ({ badge: BADGE_REM * rem, name: USUAL_NAME_REM * rem }), [rem]);
  return { samples, styles, least, rem };
}
