// An OPEN tournament whose texts stack Thai marks above their letters (ั้ ี่ ิ์ ๅ): the names, the
// title, the venue, a team and a sponsor, for the tests that look for marks cut off at the top of a
// line. One name is far too long for any column, so that its ellipsis shows.
export const MARKS_DAY = "2026-04-12";
export const SINGLE = "บุคคล";
export const TEAM = "ทีม";
export const MARKS_TITLE = "ชิงแชมป์ครั้งที่ 12 รุ่นทั่วไป";
export const MARKS_NAMES = ["สมศักดิ์ มั่นคง", "ปิ่นปั้น ฤๅษี", "ฤๅษี ทั่วไป", "ศักดิ์สิทธิ์ ปั้นปึ่ง"];
export const MARKS_LONG_NAME = "สมศักดิ์ มั่นคงปิ่นปั้นฤๅษีทั่วไปครั้งที่สิบสองศักดิ์สิทธิ์ปั้นปึ่งยั่งยืนตลอดไปไม่สิ้นสุด";
export const MARKS_TEAM = "ทีมปิ่นปั้นทั่วไปครั้งที่ 12";

/** Twelve gates of a course, 4 strokes each but for the changed gates (number → strokes). */
const course = (letter, changes = {}) =>
  Array.from({ length: 12 }, (_, i) => ({ course: letter, gateNumber: i + 1, strokes: changes[i + 1] ?? 4 }));

/**
 * Fills a new tournament through `invoke` (a command runner) and answers its id: the names above
 * in the individual type with complete cards of the day (the first with four Gates in One, at A1,
 * A7, B1 and B7, the second with course B unfinished), four of them also in a team of four with their team cards,
 * and a sponsor.
 */
export async function seedMarksTournament(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", {
    name: MARKS_TITLE,
    eventDate: MARKS_DAY,
    venue: "สนามปั้นดินทั่วไป",
    format: "open",
  });
  await invoke("create_match_date", { tournamentId, matchDate: MARKS_DAY });
  const add = async (name, sex, matchType) =>
    (
      await invoke("add_athlete", {
        tournamentId,
        name,
        age: 40,
        sex,
        province: "พระนครศรีอยุธยา",
        phone: null,
        matchType,
        medicalCondition: "ไม่มี",
      })
    ).id;
  const card = (athleteId, event, gates) =>
    invoke("save_match_result", { tournamentId, athleteId, matchDate: MARKS_DAY, event, teamId: null, gates });

  const members = [];
  for (const [i, name] of [...MARKS_NAMES, MARKS_LONG_NAME].entries()) {
    const id = await add(name, i % 2 ? "female" : "male", i < 4 ? `${SINGLE}, ${TEAM}` : SINGLE);
    const gates =
      i === 1
        ? course("A")
        : [...course("A", i === 0 ? { 1: 1, 7: 1 } : {}), ...course("B", { 5: 3 + i, ...(i === 0 ? { 1: 1, 7: 1 } : {}) })];
    await card(id, "", gates);
    if (i < 4) {
      members.push(id);
      await card(id, TEAM, [...course("A"), ...course("B")]);
    }
  }
  await invoke("save_team", { tournamentId, id: null, name: MARKS_TEAM, matchType: TEAM, athleteIds: members });
  await invoke("save_sponsors", { tournamentId, sponsors: [{ name: "ร้านปิ่นปั้นศักดิ์สิทธิ์", amount: 20000 }] });
  return tournamentId;
}
