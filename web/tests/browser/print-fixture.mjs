// The tournament whose prints the browser and desktop print tests check, and reading PDFs back.
import { execFileSync } from "node:child_process";

export const SINGLE = "บุคคล";
export const PAIR = "คู่ผสม";
// Names whose words fit a score card's name cell one by one but not together.
export const SPLIT_NAMES = ["สมชาย เจริญรุ่งเรืองกิจ", "ประเสริฐ ศรีสุวรรณวงศ์ไพบูลย์", "วิไลวรรณ ธนสารสมบัติ"];
// One word far wider than any column.
export const LONG_NAME = "ศรีสุวรรณวงศ์ไพบูลย์เจริญรุ่งเรืองกิจธนสารสมบัติมหาศาล".repeat(3);

/**
 * Fills a new tournament through `invoke` (a command runner) and answers its id. Men play in
 * groups of 5, 12 and 16 and women in a group of 2 (printed as 5 rows); pairs in groups of 3
 * (printed as 4 rows) and 16.
 */
export async function seedPrintTournament(invoke) {
  const tournament = await invoke("create_tournament", {
    name: "ชิงแชมป์จังหวัด",
    eventDate: "2026-03-15",
    venue: "สนามกลาง",
    format: "hat",
  });
  const tournamentId = tournament.id;
  const add = async (name, sex, matchType = SINGLE, province = "ชลบุรี") => {
    const athlete = await invoke("add_athlete", {
      tournamentId,
      name,
      age: 40,
      sex,
      province,
      phone: "0812345678",
      matchType,
      medicalCondition: "ไม่มี",
    });
    return athlete.id;
  };
  const group = (sex, athleteIds) => ({ startCourse: "A", startGate: 1, sex, ageDivision: null, name: null, athleteIds });

  const five = [await add(SPLIT_NAMES[0], "male"), await add(SPLIT_NAMES[1], "male", SINGLE, "พระนครศรีอยุธยา")];
  for (let i = 0; i < 3; i++) five.push(await add(`ผู้เล่น ห้า${i}`, "male"));
  const twelve = [];
  for (let i = 0; i < 12; i++) twelve.push(await add(`ผู้เล่น สิบสอง${i} นามสกุลยาว`, "male"));
  const sixteen = [];
  for (let i = 0; i < 16; i++) sixteen.push(await add(`ผู้เล่น สิบหก${i} นามสกุลยาว`, "male"));
  const women = [await add(SPLIT_NAMES[2], "female"), await add(LONG_NAME, "female")];
  await invoke("save_groups", {
    tournamentId,
    matchType: SINGLE,
    groups: [group("male", five), group("male", twelve), group("male", sixteen), group("female", women)],
  });

  const pairMembers = [];
  for (let i = 0; i < 19; i++) {
    const members = [
      await add(`ชายคู่ เจริญรุ่งเรืองกิจ${i}`, "male", PAIR),
      await add(`หญิงคู่ ศรีสุวรรณวงศ์${i}`, "female", PAIR, "นครศรีธรรมราช"),
    ];
    await invoke("save_team", { tournamentId, id: null, name: `คู่ที่ ${i + 1}`, matchType: PAIR, athleteIds: members });
    pairMembers.push(...members);
  }
  await invoke("save_groups", {
    tournamentId,
    matchType: PAIR,
    groups: [group(null, pairMembers.slice(0, 6)), group(null, pairMembers.slice(6))],
  });
  return tournamentId;
}

// The pages of a PDF: size and words, in points from the top left, as pdftotext reads them.
export function pdfPages(pdf) {
  const xml = execFileSync("pdftotext", ["-bbox", "-", "-"], { input: pdf, encoding: "utf8", maxBuffer: 256 << 20 });
  return xml
    .split("<page ")
    .slice(1)
    .map((chunk) => {
      const [, width, height] = /width="([\d.]+)" height="([\d.]+)"/.exec(chunk).map(Number);
      const words = [...chunk.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)].map(
        ([, x0, y0, x1, y1, text]) => ({ x0: +x0, y0: +y0, x1: +x1, y1: +y1, text }),
      );
      return { width, height, words };
    });
}
