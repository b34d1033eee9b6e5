// Every command of the native side with its arguments and its answer. The typed `invoke` of the
// platform adapter takes only these names, so a page cannot call a command that the native
// command table lacks. `command-names.json` is the one list of the commands, each with its
// argument keys in order: the type check below holds this map to its names, the web build holds
// each command's `args` to its keys (command-keys.ts), and a native test holds the native command
// table to its names and keys.

import type listed from "./command-names.json";
import type { AgeDivision, AppConfig } from "../domain/config";
import type {
  Athlete,
  GroupEntry,
  MatchResult,
  PlayGroup,
  PracticeRound,
  Prize,
  PrizeBucket,
  PrizeConfig,
  PrizeFormula,
  PrizeInput,
  Sponsor,
  Team,
  Tournament,
} from "../domain/records";

/** No arguments: the command is called with `{}` or with nothing. */
export type NoArgs = Record<string, never>;

type TournamentArg = { tournamentId: string };
/**
 * Which score card a write addresses: `event` absent or null is individual play (""); `teamId`
 * is the pair's id, absent or null for every card that is not a pair's.
 */
export type CardArgs = TournamentArg & {
  athleteId: string;
  matchDate: string;
  event?: string | null;
  teamId?: string | null;
};
type PracticeGameArgs = TournamentArg & { athleteId: string; roundNumber: number };

/** One gate of the `gates` list of `save_match_result`. */
export interface GateScoreInput {
  gateNumber: number;
  course: string;
  strokes: number;
}
type AthleteFields = Omit<Athlete, "id">;

/** A sheet as `export_xlsx` takes it. */
export interface ExportSheetArg {
  name: string;
  title: string[];
  headers: string[];
  rows: unknown[][];
}

/** One sheet of a workbook as `read_xlsx_sheets` answers it: every cell as text, rows from A1. */
export interface SheetRows {
  name: string;
  rows: string[][];
}

/** One element of the `sponsors` list of `save_sponsors`, in display order. */
export interface SponsorInput {
  name: string;
  amount: number;
}

/** One element of the `buckets` list of `save_prize_config`, in display order. */
export type PrizeBucketInput = Omit<PrizeBucket, "id">;

/** The arguments of `save_prize_config`: one category's money and its bucket split. */
export interface PrizeConfigArgs {
  tournamentId: string;
  category: string;
  sponsorAmount: number;
  feePerPerson: number;
  athleteCount: number;
  buckets: PrizeBucketInput[];
}

/** A newer version that the last check offered, as check_update answers it. */
export interface UpdateInfo {
  version: string;
  date: string;
  notes: string | null;
  url: string;
  size: number;
}

/** One element of the `athletes` list of `import_athletes`. */
export interface NewAthleteArg {
  name: string;
  age: number;
  sex: string;
  province: string;
  matchType: string;
}

export interface Commands {
  // app
  initialize_database: { args: NoArgs; answer: null };
  get_app_config: { args: NoArgs; answer: AppConfig };
  save_age_divisions: { args: { divisions: AgeDivision[] }; answer: AgeDivision[] };
  // tournaments
  list_tournaments: { args: NoArgs; answer: Tournament[] };
  create_tournament: {
    args: { name: string; eventDate: string | null; venue: string | null; format: string };
    answer: Tournament;
  };
  update_tournament: {
    args: TournamentArg & { name: string; eventDate: string | null; venue: string | null };
    answer: null;
  };
  delete_tournament: { args: { id: string }; answer: null };
  set_tournament_format: { args: TournamentArg & { format: string }; answer: null };
  set_start_course: { args: TournamentArg & { sex: string; course: string }; answer: null };
  backup_database: { args: TournamentArg & { destPath: string }; answer: null };
  restore_database: { args: { srcPath: string }; answer: null };
  // registration
  get_athletes: { args: TournamentArg; answer: Athlete[] };
  add_athlete: { args: AthleteFields; answer: Athlete };
  update_athlete: { args: AthleteFields & { id: string }; answer: Athlete };
  delete_athlete: { args: TournamentArg & { id: string }; answer: null };
  import_athletes: {
    args: TournamentArg & { athletes: NewAthleteArg[] };
    answer: { added: number; skipped: string[] };
  };
  get_teams: { args: TournamentArg; answer: Team[] };
  save_team: {
    args: TournamentArg & { id: string | null; name: string; matchType: string; athleteIds: string[] };
    answer: Team;
  };
  delete_team: { args: TournamentArg & { id: string }; answer: null };
  get_groups: { args: TournamentArg; answer: PlayGroup[] };
  save_groups: { args: TournamentArg & { matchType: string; groups: GroupEntry[] }; answer: null };
  // scoring
  set_gate_score: { args: CardArgs & { course: string; gateNumber: number; strokes: number }; answer: null };
  delete_gate_score: { args: CardArgs & { course: string; gateNumber: number }; answer: null };
  save_match_result: { args: CardArgs & { gates: GateScoreInput[] }; answer: MatchResult };
  delete_match_result: { args: CardArgs; answer: null };
  get_match_results: { args: TournamentArg; answer: MatchResult[] };
  list_match_dates: { args: TournamentArg; answer: string[] };
  create_match_date: { args: TournamentArg & { matchDate: string }; answer: null };
  delete_match_date: { args: TournamentArg & { matchDate: string }; answer: null };
  get_practice_rounds: { args: TournamentArg; answer: PracticeRound[] };
  set_practice_score: { args: PracticeGameArgs & { score: number }; answer: null };
  delete_practice_score: { args: PracticeGameArgs; answer: null };
  // prizes
  get_sponsors: { args: TournamentArg; answer: Sponsor[] };
  save_sponsors: { args: TournamentArg & { sponsors: SponsorInput[] }; answer: Sponsor[] };
  list_prize_configs: { args: TournamentArg & { primaryCategory: string }; answer: PrizeConfig[] };
  get_prize_config: { args: TournamentArg & { category: string }; answer: PrizeConfig | null };
  save_prize_config: { args: PrizeConfigArgs; answer: PrizeConfig };
  get_prizes: { args: TournamentArg; answer: Prize[] };
  save_prizes: { args: TournamentArg & { category: string; prizes: PrizeInput[] }; answer: null };
  list_prize_formulas: { args: NoArgs; answer: PrizeFormula[] };
  delete_prize_formula: { args: { name: string }; answer: null };
  import_prize_formula: { args: { path: string }; answer: PrizeFormula };
  export_prize_formula_template: { args: { path: string }; answer: null };
  // spreadsheet
  export_xlsx: { args: { path: string; sheets: ExportSheetArg[] }; answer: null };
  export_csv: { args: { path: string; content: string }; answer: null };
  read_xlsx_sheets: { args: { path: string }; answer: SheetRows[] };
  // update
  check_update: { args: { manifest: string }; answer: UpdateInfo | null };
  /** The raw body: the downloaded program file's bytes. */
  install_update: { args: Uint8Array; answer: null };
}

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]["args"];
export type AnswerOf<K extends CommandName> = Commands[K]["answer"];

// The map names exactly the commands of command-names.json: a name in one and not in the other
// fails the type check here, and the message names the command and where it is missing.
type Listed = keyof typeof listed;
({}) satisfies Record<Exclude<Listed, CommandName>, "is in command-names.json: add it to the Commands map">;
({}) satisfies Record<Exclude<CommandName, Listed>, "is in the Commands map: add it to command-names.json">;
