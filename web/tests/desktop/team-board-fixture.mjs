// The tournament of the score board's desktop tests (a team board of 16 athletes), what they
// read back of it, and the main window at their size.
import { mainWindow, storedCards, xdotool } from "./driver.mjs";

const DAY = "2026-04-04";
/** The team event that the athletes also play alone beside. */
export const TEAM = "ทีม";
/** The gates of a course. */
export const GATES = 12;
/** How fast a practised scorer types: a key every 20 ms. */
export const KEY_DELAY_MS = 20;
/**
 * What each key costs the page on top of its own work: more than the typist leaves between two
 * keys, as on the machine where keys were lost, so that the page is behind on any machine.
 */
export const KEY_WORK_MS = 30;
/** The window's size, as on a venue laptop. */
export const [WIDTH, HEIGHT] = [1024, 768];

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

/** The team strokes stored in the data folder, as "<athlete id> A1=3", sorted. */
export async function storedTeamStrokes(data) {
  const cards = await storedCards(data);
  return cards
    .filter((card) => card.event === TEAM)
    .flatMap((card) => card.gates.map((g) => `${card.athleteId} ${g.course}${g.gateNumber}=${g.strokes}`))
    .sort();
}

/** The main window once it is on the screen, made `width` × `height` (it opens larger). */
export async function boardWindow(width, height) {
  let window = null;
  for (let tries = 0; tries < 300 && window === null; tries++) {
    window = mainWindow();
    if (window === null) await new Promise((r) => setTimeout(r, 50));
  }
  if (window === null) throw new Error("the main window is not on the screen");
  xdotool("windowsize", window, width, height);
  return window;
}
