// A tournament of long Thai names for the desktop print tests, made through a command runner of
// the test host: 400 athletes with names of 80 letters and more and long provinces, each known by
// a code L000-L399 at the end of the name, half of them women, every one with an individual card
// of the day; the first 78 in 12 teams of 4 to 9 members (T01-T12) with team cards of the day;
// the next 80 in 40 mixed pairs; and 14 sponsors with long names, each known by S1-S14.
import { cardGates, inBatches } from "./paper-fixture.mjs";

export const LONG_TOURNAMENT = "ชิงถ้วยพระราชทานสมเด็จพระเจ้าลูกเธอเจ้าฟ้าประจำปีสองพันห้าร้อยหกสิบเก้า";
export const DAY = "2026-03-01";
export const ATHLETES = 400;
export const TEAM_SIZES = [4, 9, 5, 8, 6, 7, 4, 9, 5, 8, 6, 7];
export const PAIRS = 40;
export const SPONSORS = 14;

const WORDS = ["ศักดิ์สิทธิ์", "เจริญรุ่งเรืองกิจ", "ศรีสุวรรณวงศ์ไพบูลย์", "ธนสารสมบัติ", "แก้วประเสริฐ", "ปิ่นปั้น", "พระนครศรีอยุธยา", "บุญเรือนมั่นคง"];
const PROVINCES = ["พระนครศรีอยุธยา", "กรุงเทพมหานคร", "นครศรีธรรมราช", "ประจวบคีรีขันธ์", "กาฬสินธุ์"];

export const longCode = (i) => `L${String(i).padStart(3, "0")}`;
export const teamCode = (t) => `T${String(t + 1).padStart(2, "0")}`;

/** The athletes of team t, by their place in the import. */
export function teamMembers(t) {
  const first = TEAM_SIZES.slice(0, t).reduce((sum, size) => sum + size, 0);
  return Array.from({ length: TEAM_SIZES[t] }, (_, k) => first + k);
}

const longName = (i) => {
  const words = [];
  for (let k = 0; words.join("").length < 80; k++) words.push(WORDS[(i + k * 3) % WORDS.length]);
  return `${words.join(" ")} ${longCode(i)}`;
};

/** Fills the tournament through `invoke` and answers its id. */
export async function seedLongNames(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", {
    name: LONG_TOURNAMENT,
    eventDate: DAY,
    venue: "สนามกีฬากลางจังหวัดพระนครศรีอยุธยา",
    format: "hat",
  });
  await invoke("create_match_date", { tournamentId, matchDate: DAY });
  const inTeams = TEAM_SIZES.reduce((sum, size) => sum + size, 0);
  await invoke("import_athletes", {
    tournamentId,
    athletes: Array.from({ length: ATHLETES }, (_, i) => ({
      name: longName(i),
      age: 20 + (i % 55),
      sex: i % 2 ? "female" : "male",
      province: PROVINCES[i % PROVINCES.length],
      phone: `08${String(10000000 + i)}`,
      matchType: i < inTeams ? "บุคคล, ทีม" : i < inTeams + 2 * PAIRS ? "บุคคล, คู่ผสม" : "บุคคล",
    })),
  });
  const stored = await invoke("get_athletes", { tournamentId });
  const byCode = new Map(stored.map((athlete) => [athlete.name.slice(-4), athlete]));
  const athlete = (i) => byCode.get(longCode(i));

  for (const t of TEAM_SIZES.keys()) {
    await invoke("save_team", {
      tournamentId,
      id: null,
      name: `ทีม${PROVINCES[t % PROVINCES.length]}สามัคคีรวมใจ ${teamCode(t)}`,
      matchType: "ทีม",
      athleteIds: teamMembers(t).map((i) => athlete(i).id),
    });
  }
  const teamCards = TEAM_SIZES.flatMap((_, t) => teamMembers(t));
  await inBatches(teamCards, (i) =>
    invoke("save_match_result", { tournamentId, athleteId: athlete(i).id, matchDate: DAY, event: "ทีม", teamId: null, gates: cardGates(i) }),
  );
  for (let p = 0; p < PAIRS; p++) {
    // A man and a woman: an even place and the odd one after it.
    const man = inTeams + 2 * p + (inTeams % 2);
    await invoke("save_team", {
      tournamentId,
      id: null,
      name: `คู่ที่ ${p + 1} ${WORDS[p % WORDS.length]}`,
      matchType: "คู่ผสม",
      athleteIds: [athlete(man).id, athlete(man + 1).id],
    });
  }
  await inBatches(stored, (a, i) =>
    invoke("save_match_result", { tournamentId, athleteId: a.id, matchDate: DAY, event: "", teamId: null, gates: cardGates(i) }),
  );
  await invoke("save_sponsors", {
    tournamentId,
    sponsors: Array.from({ length: SPONSORS }, (_, s) => ({
      name: `บริษัท${WORDS[s % WORDS.length]}${WORDS[(s + 3) % WORDS.length]}การค้าและการลงทุนระหว่างประเทศ จำกัด (มหาชน) S${s + 1}`,
      amount: 10000 + s * 2500,
    })),
  });
  return tournamentId;
}
