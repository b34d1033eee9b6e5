// A tournament that fills many pages, for the desktop print tests and the print bench, made
// through a command runner of the test host: 1,000 athletes with Thai names and provinces of
// every length (half of them women), each known by a code K0000-K0999 at the end of the name;
// the first 200 also in team play, as 40 teams of 5 (T01-T40), every member with a team card of
// the day but two members of every fifth team; the next 80 as 40 mixed pairs (a man and a woman,
// each pair known by P01-P40); the first 400 men and 400 women placed in 200 groups of 4.

export const PAPER_TOURNAMENT = "ชิงถ้วยรวมทุกรายการ";
export const DAY = "2026-03-01";
export const ATHLETES = 1000;
export const TEAMS = 40;
export const TEAM_SIZE = 5;
export const TEAM_TYPE = "ทีม";
export const GROUPS = 200;
export const PAIRS = 40;
export const PAIR_TYPE = "คู่ผสม";

const FIRST = ["สมชาย", "ประเสริฐ", "วิไลวรรณ", "ศักดิ์สิทธิ์", "ปิ่นปั้น", "บุญเรือน", "กิตติศักดิ์", "อรุณี"];
const LAST = ["ใจดี", "เจริญรุ่งเรืองกิจ", "ศรีสุวรรณวงศ์ไพบูลย์", "มั่นคง", "ธนสารสมบัติ", "แก้วประเสริฐ"];
const PROVINCES = ["ตาก", "ชลบุรี", "พระนครศรีอยุธยา", "กรุงเทพมหานคร", "นครศรีธรรมราช", "ประจวบคีรีขันธ์"];

export const athleteCode = (i) => `K${String(i).padStart(4, "0")}`;
export const teamCode = (t) => `T${String(t + 1).padStart(2, "0")}`;
export const pairCode = (p) => `P${String(p + 1).padStart(2, "0")}`;
/** The athletes of team t, by their place in the import. */
export const teamMembers = (t) => Array.from({ length: TEAM_SIZE }, (_, k) => t * TEAM_SIZE + k);
/** The man and the woman of pair p, by their place in the import. */
export const pairMembers = (p) => [TEAMS * TEAM_SIZE + 2 * p, TEAMS * TEAM_SIZE + 2 * p + 1];
const PAIRED = TEAMS * TEAM_SIZE + 2 * PAIRS;

/** The gates of a complete card of both courses, its strokes varied by `n`. */
export const cardGates = (n) =>
  ["A", "B"].flatMap((course) =>
    Array.from({ length: 12 }, (_, i) => ({ course, gateNumber: i + 1, strokes: 2 + ((n * 7 + i * 3) % 4) })),
  );

/** Runs `work` on each of `items` (with its place), fifty at a time. */
export async function inBatches(items, work) {
  for (let i = 0; i < items.length; i += 50) await Promise.all(items.slice(i, i + 50).map((item, k) => work(item, i + k)));
}

/**
 * Fills the tournament through `invoke` and answers its id; with `dayCards`, every athlete also
 * has a complete individual card of the day; with `athletes`, that many athletes instead of
 * ATHLETES (up to 10,000, the codes' room); with `groupAll`, every athlete in a group of 4 (of
 * their sex), not the first GROUPS groups alone.
 */
export async function seedPaperTournament(invoke, { dayCards = false, athletes = ATHLETES, groupAll = false } = {}) {
  const { id: tournamentId } = await invoke("create_tournament", {
    name: PAPER_TOURNAMENT,
    eventDate: DAY,
    venue: "สนามกีฬากลางจังหวัด",
    format: "hat",
  });
  await invoke("create_match_date", { tournamentId, matchDate: DAY });
  await invoke("import_athletes", {
    tournamentId,
    athletes: Array.from({ length: athletes }, (_, i) => ({
      name: `${FIRST[i % FIRST.length]} ${LAST[Math.floor(i / FIRST.length) % LAST.length]} ${athleteCode(i)}`,
      age: 20 + (i % 55),
      sex: i % 2 ? "female" : "male",
      province: PROVINCES[i % PROVINCES.length],
      phone: `08${String(10000000 + i)}`,
      matchType: i < TEAMS * TEAM_SIZE ? `บุคคล, ${TEAM_TYPE}` : i < PAIRED ? `บุคคล, ${PAIR_TYPE}` : "บุคคล",
    })),
  });
  const stored = await invoke("get_athletes", { tournamentId });
  const byCode = new Map(stored.map((athlete) => [athlete.name.slice(-5), athlete]));
  const athlete = (i) => byCode.get(athleteCode(i));

  for (let t = 0; t < TEAMS; t++) {
    await invoke("save_team", {
      tournamentId,
      id: null,
      name: `ทีม${PROVINCES[t % PROVINCES.length]} ${teamCode(t)}`,
      matchType: TEAM_TYPE,
      athleteIds: teamMembers(t).map((i) => athlete(i).id),
    });
  }
  for (let p = 0; p < PAIRS; p++) {
    await invoke("save_team", {
      tournamentId,
      id: null,
      name: `คู่ที่ ${p + 1} ${FIRST[p % FIRST.length]} ${pairCode(p)}`,
      matchType: PAIR_TYPE,
      athleteIds: pairMembers(p).map((i) => athlete(i).id),
    });
  }
  const teamCards = Array.from({ length: TEAMS }, (_, t) => teamMembers(t).filter((_, k) => t % 5 !== 4 || k > 1)).flat();
  await inBatches(teamCards, (i) =>
    invoke("save_match_result", { tournamentId, athleteId: athlete(i).id, matchDate: DAY, event: TEAM_TYPE, teamId: null, gates: cardGates(i) }),
  );
  if (dayCards) {
    await inBatches(stored, (a, i) =>
      invoke("save_match_result", { tournamentId, athleteId: a.id, matchDate: DAY, event: "", teamId: null, gates: cardGates(i) }),
    );
  }

  const groups = [];
  for (const sex of ["male", "female"]) {
    const ids = Array.from({ length: athletes }, (_, i) => i)
      .filter((i) => (i % 2 ? "female" : "male") === sex)
      .slice(0, groupAll ? athletes : GROUPS * 2);
    for (let k = 0; k < ids.length; k += 4) {
      groups.push({ startCourse: "A", startGate: 1, sex, ageDivision: null, name: null, athleteIds: ids.slice(k, k + 4).map((i) => athlete(i).id) });
    }
  }
  await invoke("save_groups", { tournamentId, matchType: "บุคคล", groups });
  return tournamentId;
}
