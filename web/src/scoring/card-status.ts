// What a card's gates say on their own: which courses are finished, the waiting note of the
// unfinished ones, and the Gate-in-One note.

import { uiConfig } from "../domain/config";
import type { MatchResult } from "../domain/records";
import type { GateEntry } from "./tie-break";

const COURSES = ["A", "B"];

function entryCounts(gates: readonly Pick<GateEntry, "course">[]): { a: number; b: number } {
  let a = 0;
  let b = 0;
  for (const gate of gates) {
    if (gate.course === "A") a++;
    else if (gate.course === "B") b++;
  }
  return { a, b };
}

/**
 * The courses of A, B (in that order) with at least `gates` entries. Entries are counted, not
 * gate numbers, so a course with a repeated gate number and one gate missing counts as complete.
 */
export function completeCourses(gates: readonly Pick<GateEntry, "course">[]): string[] {
  const { a, b } = entryCounts(gates);
  const result: string[] = [];
  if (a >= uiConfig.gates) result.push("A");
  if (b >= uiConfig.gates) result.push("B");
  return result;
}

export function isCardComplete(gates: readonly Pick<GateEntry, "course">[]): boolean {
  const { a, b } = entryCounts(gates);
  return a >= uiConfig.gates && b >= uiConfig.gates;
}

/** "รอคอร์ส A, B" with the unfinished courses; null when both are complete. */
export function waitingNote(gates: readonly Pick<GateEntry, "course">[]): string | null {
  const complete = completeCourses(gates);
  const waiting = COURSES.filter((course) => !complete.includes(course));
  return waiting.length === 0 ? null : `รอคอร์ส ${waiting.join(", ")}`;
}

/** "⛳ Gate in One A3", or "⛳ Gate in One ×2 (A3, B7)" for several; null without a one-stroke gate. */
export function gateInOneNote(gates: readonly GateEntry[]): string | null {
  const hits = gates
    .filter((gate) => gate.strokes === 1)
    .sort((p, q) => (p.course < q.course ? -1 : p.course > q.course ? 1 : p.gateNumber - q.gateNumber))
    .map((gate) => `${gate.course}${gate.gateNumber}`);
  if (hits.length === 0) return null;
  if (hits.length === 1) return `⛳ Gate in One ${hits[0]}`;
  return `⛳ Gate in One ×${hits.length} (${hits.join(", ")})`;
}

/** The card's total of the course ("A", else B) when that course is complete; else null. */
export function courseTotalIfComplete(
  card: Pick<MatchResult, "courseATotal" | "courseBTotal"> & { gates: readonly Pick<GateEntry, "course">[] },
  course: string,
): number | null {
  const letter = course === "A" ? "A" : "B";
  if (!completeCourses(card.gates).includes(letter)) return null;
  return letter === "A" ? card.courseATotal : card.courseBTotal;
}
