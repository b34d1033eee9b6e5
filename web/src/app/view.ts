/** True when the page address asks for the ranking display (`view=ranking-display`, exact case). */
export function isRankingDisplaySearch(search: string): boolean {
  return new URLSearchParams(search).get("view") === "ranking-display";
}

/** Fixed once, when the script is first evaluated; later address changes do not alter it. */
export const isRankingDisplayView: boolean =
  typeof window !== "undefined" && isRankingDisplaySearch(window.location.search);
