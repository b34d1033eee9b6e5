// The sizes of the standings tables on screen, where only the rows near the screen are drawn:
// the widths of their columns, worked out from the rows they list (see widgets/column-widths.ts),
// so that the columns keep their widths while the rows change as the page scrolls (each as wide
// as its widest content or header, the names taking the rest); and the height of each row as
// worked out from what its cells stack (the name with its chip and notes, the members of a pair
// or a team), which the drawn rows then measure.
import type { Athlete, MatchResult } from "../domain/records";
import { columnWidth, columnWidths, widest, widestNumber, widestText, type TextStyle } from "../widgets/column-widths";
import { gateInOneNote, waitingNote } from "./card-status";
import type { CumulativeRow, DailyRow, PairRow, RankedRow } from "./ranking-engine";
import { courseCellText, pairProvinces, tieNoteText } from "./standings-cells";
import type { TeamStanding } from "./team-ranking";

/**
 * The kinds of text of the standings tables: the headers, a cell's text and its padding, a name,
 * a team's name, the Gate-in-One chip, a note under a name, a figure in bold.
 */
export type StandingsText = "head" | "cell" | "name" | "team" | "chip" | "note" | "strong";
export type StandingsStyles = Readonly<Record<StandingsText, TextStyle>>;

/** The headers of the individual tables' columns (the day table's last two only in a hat tournament). */
export const DAY_HEADERS = {
  rank: "อันดับ",
  name: "ชื่อ-สกุล",
  province: "จังหวัด",
  a: "คอร์ส A",
  b: "คอร์ส B",
  total: "คะแนนรวม",
  handicap: "แต้มต่อ",
  net: "สุทธิ",
} as const;
export const CUMULATIVE_HEADERS = {
  rank: "อันดับ",
  name: "ชื่อ-สกุล",
  province: "จังหวัด",
  games: "ลงแข่ง",
  average: "คะแนนเฉลี่ย",
  best: "คะแนนดีที่สุด",
} as const;
export const PAIR_HEADERS = {
  rank: "อันดับ",
  pair: "คู่",
  members: "สมาชิก",
  province: "จังหวัด",
  a: "คอร์ส A",
  b: "คอร์ส B",
  total: "รวม",
} as const;
export const TEAM_HEADERS = {
  rank: "อันดับ",
  team: "ทีม",
  place: "ที่",
  name: "ชื่อ-สกุล",
  province: "จังหวัด",
  a: "คอร์ส A",
  b: "คอร์ส B",
  score: "คะแนน",
  teamScore: "คะแนนทีม",
} as const;

/** What an absent athlete's row shows in the total column. */
export const ABSENT_TEXT = "ไม่มาแข่งขัน";
/** What the rank cell of a team that shares its rank shows under it. */
export const TIED_TEXT = "เสมอ";
/** A province cell without a province. */
export const provinceText = (athlete: Pick<Athlete, "province">) => athlete.province.trim() || "-";

/** The width in rem of the round rank badge (RankBadge, its classes h-7 w-7). */
export const BADGE_REM = 1.75;

/** The least widths in pixels: the rank badge, and a usual name whole. */
export interface StandingsLeast {
  badge: number;
  name: number;
}

type Widths<K extends string> = { widths: Record<K, number>; least: number };

/** The widest content of name cells: the names, their Gate-in-One chips and their notes. */
function nameCells(
  text: StandingsStyles,
  names: readonly string[],
  cards: readonly (MatchResult | null | undefined)[],
  tieNotes: readonly (string | null)[],
): number {
  const chips: string[] = [];
  const notes: string[] = [];
  for (const card of cards) {
    const chip = card ? gateInOneNote(card.gates) : null;
    const waiting = card ? waitingNote(card.gates) : null;
    if (chip !== null) chips.push(chip);
    if (waiting !== null) notes.push(waiting);
  }
  for (const note of tieNotes) {
    const shown = tieNoteText(note);
    if (shown !== null) notes.push(shown);
  }
  const chipWidth = chips.length > 0 ? widestText(chips, text.chip.measure) + text.chip.room : 0;
  return Math.max(widestText(names, text.name.measure), chipWidth, widestText(notes, text.note.measure));
}

const rankCell = (text: StandingsStyles, least: StandingsLeast, dash: boolean) =>
  Math.max(least.badge, dash ? text.cell.measure("-") : 0);

/** The widths of the day table of individuals: the ranked athletes, then the absent ones. */
export function dayColumnWidths(
  ranked: readonly RankedRow<DailyRow>[],
  absent: readonly Athlete[],
  open: boolean,
  text: StandingsStyles,
  least: StandingsLeast,
): Widths<keyof typeof DAY_HEADERS> {
  const { cell, strong } = text;
  const rows = ranked.map(({ row }) => row);
  const dash = absent.length > 0 ? ["-"] : [];
  const content = {
    rank: rankCell(text, least, absent.length > 0),
    name: Math.max(
      nameCells(text, rows.map((row) => row.athlete.name), rows.map((row) => row.result), ranked.map((r) => r.tieNote)),
      widestText(absent.map((a) => a.name), cell.measure),
    ),
    province: widestText([...rows.map((row) => row.athlete), ...absent].map(provinceText), cell.measure),
    a: widestNumber([...rows.map((row) => courseCellText(row.result, "A")), ...dash], cell.measure),
    b: widestNumber([...rows.map((row) => courseCellText(row.result, "B")), ...dash], cell.measure),
    total: Math.max(
      widestNumber(rows.map((row) => String(row.result.total)), (open ? strong : cell).measure),
      absent.length > 0 ? cell.measure(ABSENT_TEXT) : 0,
    ),
    handicap: widestNumber([...rows.map((row) => String(row.handicap ?? 0)), ...dash], cell.measure),
    net: widestNumber([...rows.map((row) => String(row.net)), ...dash], strong.measure),
  };
  const found = columnWidths(DAY_HEADERS, content, text.head, cell, { name: least.name });
  // An OPEN tournament's table has no handicap columns.
  if (open) found.least -= found.widths.handicap + found.widths.net;
  return found;
}

/** The widths of the cumulative table, with the width of each date's column in `dates`. */
export function cumulativeColumnWidths(
  ranked: readonly RankedRow<CumulativeRow>[],
  dates: readonly string[],
  text: StandingsStyles,
  least: StandingsLeast,
): Widths<keyof typeof CUMULATIVE_HEADERS> & { dates: number[] } {
  const { cell, strong } = text;
  const rows = ranked.map(({ row }) => row);
  const content = {
    rank: rankCell(text, least, rows.some((row) => row.average === null)),
    name: nameCells(text, rows.map((row) => row.athlete.name), [], ranked.map((r) => r.tieNote)),
    province: widestText(rows.map((row) => provinceText(row.athlete)), cell.measure),
    games: widestNumber(rows.map((row) => String(row.gamesPlayed)), cell.measure),
    average: widestNumber(rows.map((row) => String(row.average ?? "-")), strong.measure),
    best: widestNumber(rows.map((row) => String(row.best ?? "-")), cell.measure),
  };
  const found = columnWidths(CUMULATIVE_HEADERS, content, text.head, cell, { name: least.name });
  const dateWidths = dates.map((date) =>
    columnWidth({
      head: text.head.measure(date),
      headRoom: text.head.room,
      widest: widestNumber(rows.map((row) => String(row.byDate.get(date) ?? "-")), cell.measure),
      room: cell.room,
    }),
  );
  return { ...found, dates: dateWidths, least: dateWidths.reduce((sum, width) => sum + width, found.least) };
}

/** The widths of the pairs' table. */
export function pairColumnWidths(
  ranked: readonly RankedRow<PairRow>[],
  text: StandingsStyles,
  least: StandingsLeast,
): Widths<keyof typeof PAIR_HEADERS> {
  const { cell, strong } = text;
  const rows = ranked.map(({ row }) => row);
  const content = {
    rank: least.badge,
    pair: nameCells(text, rows.map((row) => row.pair.name), rows.map((row) => row.result), ranked.map((r) => r.tieNote)),
    members: widestText(rows.flatMap((row) => row.pair.members.map((member) => member.name)), cell.measure),
    province: widestText(rows.map((row) => pairProvinces(row.pair)), cell.measure),
    a: widestNumber(rows.map((row) => courseCellText(row.result, "A")), cell.measure),
    b: widestNumber(rows.map((row) => courseCellText(row.result, "B")), cell.measure),
    total: widestNumber(rows.map((row) => String(row.result.total)), strong.measure),
  };
  return columnWidths(PAIR_HEADERS, content, text.head, cell, { pair: least.name });
}

/** The widths of the teams' table (the summary line of a team spans the member columns). */
export function teamColumnWidths(
  standings: readonly TeamStanding[],
  text: StandingsStyles,
  least: StandingsLeast,
): Widths<keyof typeof TEAM_HEADERS> {
  const { cell } = text;
  const members = standings.flatMap((standing) => standing.members);
  const teamNotes = standings.map((standing) => tieNoteText(standing.tieNote)).filter((note) => note !== null);
  const content = {
    rank: Math.max(
      rankCell(text, least, standings.some((standing) => standing.rank === null)),
      standings.some((standing) => standing.tied) ? text.note.measure(TIED_TEXT) : 0,
    ),
    team: Math.max(
      widestText(standings.map((standing) => standing.team.name), text.team.measure),
      widestText(teamNotes, text.note.measure),
    ),
    place: widestNumber([String(widest(standings, (standing) => standing.members.length))], cell.measure),
    name: nameCells(text, members.map((member) => member.athlete.name), members.map((member) => member.result), []),
    province: widestText(members.map((member) => provinceText(member.athlete)), cell.measure),
    a: widestNumber(members.map((member) => courseCellText(member.result, "A")), cell.measure),
    b: widestNumber(members.map((member) => courseCellText(member.result, "B")), cell.measure),
    score: widestNumber(members.map((member) => String(member.total ?? "-")), cell.measure),
    teamScore: Math.max(
      widestNumber(standings.map((standing) => String(standing.total ?? "-")), text.strong.measure),
      widestNumber(members.map((member) => (member.counted ? String(member.total) : "")), cell.measure),
    ),
  };
  return columnWidths(TEAM_HEADERS, content, text.head, cell, { name: least.name });
}

// Heights on screen, in rem: a cell's padding above and below, a line of the table's text, a
// note's line (with the room above it), the Gate-in-One chip's line, and the rank badge.
const PAD_REM = 1;
const LINE_REM = 1.25;
const NOTE_REM = 1.125;
const CHIP_REM = 1.625;

/** The lines a name cell stacks under the name, in rem: the chip, the tie note, the waiting note. */
function notesRem(card: MatchResult | null | undefined, tieNote: string | null): number {
  let rem = 0;
  if (card && gateInOneNote(card.gates) !== null) rem += CHIP_REM;
  if (tieNote) rem += NOTE_REM;
  if (card && waitingNote(card.gates) !== null) rem += NOTE_REM;
  return rem;
}

/**
 * The height in rem of a row of a ranked name (`card` and `tieNote` its notes) beside a rank
 * badge, with `lines` lines of text in its other cells, its rule not counted.
 */
export function rankedRowRem(card: MatchResult | null | undefined, tieNote: string | null, lines = 1): number {
  return PAD_REM + Math.max(BADGE_REM, LINE_REM + notesRem(card, tieNote), lines * LINE_REM);
}

/** The height in rem of a row of one line of text, its rule not counted. */
export const plainRowRem = () => PAD_REM + LINE_REM;

/** The height in rem of a team's block: its member rows and its summary row, their rules not counted. */
export function teamBlockRem(standing: TeamStanding): number {
  const members = standing.members.reduce((sum, member) => sum + PAD_REM + LINE_REM + notesRem(member.result, null), 0);
  const lead = PAD_REM + Math.max(BADGE_REM + (standing.tied ? NOTE_REM : 0), LINE_REM + (standing.tieNote ? NOTE_REM : 0));
  return Math.max(members + plainRowRem(), lead);
}
