// The tournament of the score board's desktop tests: a team board of 16 athletes.

const DAY = "2026-04-04";
/** The team event that the athletes also play alone beside. */
export const TEAM = "ทีม";

/** Four teams of four, who also play alone, and a match day; answers the tournament's id. */
export async function seedTeamBoard(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", { name: "ชิงถ้วยพิมพ์เร็ว", eventDate: DAY, venue: null, format: "open" });
  await invoke("create_match_date", { tournamentId, matchDate: DAY });
  for (const team of ["ทีมเหนือ", "ทีมใต้", "ทีมตะวันออก", "ทีมตะวันตก"]) {
    const athleteIds = [];
    for (let m = 1; m <= 4; m++) {
      const athlete = await invoke("add_athlete", {
        tournamentId,
        name: `${team} คนที่ ${m}`,
        age: 30 + m,
        sex: m % 2 ? "male" : "female",
        address: null,
        province: "ลำปาง",
        phone: null,
        idCard: null,
        matchType: `บุคคล, ${TEAM}`,
        medicalCondition: "ไม่มี",
      });
      athleteIds.push(athlete.id);
    }
    await invoke("save_team", { tournamentId, id: null, name: team, matchType: TEAM, athleteIds });
  }
  return tournamentId;
}
