// Score cards for the unit tests, with totals worked out as the native side reads them: only
// course "A" and course "B" count.
import type { GateScore, MatchResult, Team } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";

/** Gates 1, 2, ... of one course with the given strokes. */
export function courseGates(course: string, strokes: readonly number[]): GateScore[] {
  return strokes.map((s, i) => ({ gateNumber: i + 1, course, strokes: s, gateInOne: s === 1 }));
}

/** Twelve gates of 4 strokes, with some gates (number → strokes) changed. */
export function course12(course: string, changes: Record<number, number> = {}): GateScore[] {
  return courseGates(
    course,
    Array.from({ length: 12 }, (_, i) => changes[i + 1] ?? 4),
  );
}

export function cardRecord(extra: Partial<MatchResult> & { gates?: GateScore[] } = {}): MatchResult {
  const gates = extra.gates ?? [];
  const sum = (course: string) => gates.filter((g) => g.course === course).reduce((t, g) => t + g.strokes, 0);
  const a = sum("A");
  const b = sum("B");
  return {
    id: "c",
    tournamentId: "t",
    athleteId: "a",
    matchDate: "2024-05-01",
    event: "",
    teamId: null,
    ...extra,
    courseATotal: a,
    courseBTotal: b,
    total: a + b,
    gates,
  };
}

/** A complete card: course A and course B of twelve gates each. */
export function fullCard(
  extra: Partial<MatchResult> = {},
  a: Record<number, number> = {},
  b: Record<number, number> = {},
): MatchResult {
  return cardRecord({ ...extra, gates: [...course12("A", a), ...course12("B", b)] });
}

export function teamRecord(id: string, name: string, memberIds: readonly string[], matchType = "ทีม"): Team {
  return {
    id,
    tournamentId: "t",
    name,
    matchType,
    members: memberIds.map((memberId) => athleteRecord({ id: memberId, name: memberId })),
  };
}
