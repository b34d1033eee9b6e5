// The ranking engine on 1,000 athletes of one sex, each with a card on 3 match days of 24 gates
// (72,000 gate rows): one day ranking and the cumulative ranking over the three days, in Node.
// Beside it, as the floor, the runtime's own sort doing the bare ordering by hand (totals only,
// no tie-break keys or notes) on the same cards. The budget is 10 ms for both rankings together.
//
// Run:  cd web && npx vite-node ../bench/ranking-engine.ts

import type { Athlete, MatchResult } from "../web/src/domain/records";
import { athleteRecord } from "../web/src/domain/test-fixtures";
import { rankCumulative, rankDaily } from "../web/src/scoring/ranking-engine";
import { cardRecord, courseGates } from "../web/src/scoring/test-cards";

const ATHLETES = 1000;
const DATES = ["2024-05-01", "2024-05-02", "2024-05-03"];
const GATES = 12;
const BUDGET_MS = 10;
const RUNS = 200;

// A fixed pseudo-random sequence, so every run ranks the same cards (with many equal totals).
let seed = 12345;
function strokes(): number {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return 2 + (seed % 5);
}

function fixture(): { athletes: Athlete[]; cards: MatchResult[] } {
  const athletes: Athlete[] = [];
  const cards: MatchResult[] = [];
  for (let i = 0; i < ATHLETES; i++) {
    const id = `athlete-${i}`;
    athletes.push(athleteRecord({ id, name: `นักกีฬา ${i}`, sex: "male" }));
    for (const matchDate of DATES) {
      const gates = ["A", "B"].flatMap((course) =>
        courseGates(
          course,
          Array.from({ length: GATES }, () => strokes()),
        ),
      );
      cards.push(cardRecord({ id: `${id}-${matchDate}`, athleteId: id, matchDate, gates }));
    }
  }
  return { athletes, cards };
}

/** The floor: the day's totals and the three-day means ordered by the built-in sort, nothing more. */
function bareOrdering(athletes: readonly Athlete[], cards: readonly MatchResult[], date: string): number {
  const dayTotal = new Map<string, number>();
  const sums = new Map<string, { sum: number; n: number }>();
  for (const card of cards) {
    if (card.matchDate === date && !dayTotal.has(card.athleteId)) dayTotal.set(card.athleteId, card.total);
    const entry = sums.get(card.athleteId) ?? { sum: 0, n: 0 };
    entry.sum += card.total;
    entry.n += 1;
    sums.set(card.athleteId, entry);
  }
  const day = athletes.filter((a) => dayTotal.has(a.id)).map((a) => ({ a, total: dayTotal.get(a.id) as number }));
  day.sort((p, q) => p.total - q.total);
  const overall = athletes.map((a) => {
    const s = sums.get(a.id);
    return { a, mean: s ? s.sum / s.n : Infinity };
  });
  overall.sort((p, q) => p.mean - q.mean);
  return day.length + overall.length;
}

function engine(athletes: readonly Athlete[], cards: readonly MatchResult[], date: string): number {
  return rankDaily(athletes, cards, "male", date, "A").length + rankCumulative(athletes, cards, "male", "A").length;
}

/** The median time of one call in milliseconds, after a warm-up. */
function median(work: () => number): number {
  let sink = 0;
  for (let i = 0; i < 20; i++) sink += work();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = process.hrtime.bigint();
    sink += work();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  if (sink < 0) console.log(sink); // keeps the work from being optimised away
  times.sort((p, q) => p - q);
  return times[Math.floor(times.length / 2)];
}

const { athletes, cards } = fixture();
const floor = median(() => bareOrdering(athletes, cards, DATES[1]));
const ranked = median(() => engine(athletes, cards, DATES[1]));
console.log(`${ATHLETES} athletes, ${cards.length} cards, ${cards.length * 2 * GATES} gate rows; median of ${RUNS} runs`);
console.log(`floor   (built-in sort of totals and means): ${floor.toFixed(3)} ms`);
console.log(`engine  (rankDaily + rankCumulative):        ${ranked.toFixed(3)} ms`);
console.log(`ratio engine / floor: ${(ranked / floor).toFixed(2)}`);
console.log(`budget ${BUDGET_MS} ms: ${ranked < BUDGET_MS ? "within" : "OVER"}`);
