import type { ReactNode } from "react";

/**
 * Placeholder for the provider of the tournament list and the current tournament. The page
 * frame already places it around the router; the tournament store replaces this file with the
 * real provider (same name, same place).
 */
export function TournamentProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
