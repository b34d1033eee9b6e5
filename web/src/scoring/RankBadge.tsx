import { rankBadgeClass } from "./standings-cells";

/** The round badge of a rank on the ranking and awards pages: gold, silver, bronze, then grey. */
export function RankBadge({ rank }: { rank: number }) {
  return (
    <span
      className={`inline-flex h-7 w-7 items-center justify-center rounded-full text-sm font-bold ${rankBadgeClass(rank)}`}
    >
      {rank}
    </span>
  );
}
