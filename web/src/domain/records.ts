// The records the native side answers with, as the page reads them (by key).
// Optional values arrive as null.

export interface Tournament {
  id: string;
  name: string;
  eventDate: string | null;
  venue: string | null;
  startCourseMale: string;
  startCourseFemale: string;
  format: string;
}

export interface Athlete {
  id: string;
  tournamentId: string;
  name: string;
  age: number;
  sex: string;
  address: string | null;
  province: string;
  phone: string | null;
  idCard: string | null;
  /** The athlete's match types joined by ", " (see joinMatchTypeList). */
  matchType: string;
  medicalCondition: string;
}

/** A team or, for a pair-kind match type, a pair. */
export interface Team {
  id: string;
  tournamentId: string;
  name: string;
  matchType: string;
  members: Athlete[];
}

export interface GateScore {
  gateNumber: number;
  course: string;
  strokes: number;
  gateInOne: boolean;
}

/** One score card. */
export interface MatchResult {
  id: string;
  tournamentId: string;
  athleteId: string;
  matchDate: string;
  /** Empty for individual play, else the match type. */
  event: string;
  teamId: string | null;
  courseATotal: number;
  courseBTotal: number;
  total: number;
  gates: GateScore[];
}

/** One practice game's score (`roundNumber` is the game number). */
export interface PracticeRound {
  athleteId: string;
  tournamentId: string;
  roundNumber: number;
  score: number;
}

/** A sponsor of the tournament; `amount` in whole baht. */
export interface Sponsor {
  id: string;
  name: string;
  amount: number;
}

/** One labelled share of a category's money, in percent. */
export interface PrizeBucket {
  id: string;
  label: string;
  percentage: number;
  editable: boolean;
  removable: boolean;
}

/** A prize category's money: its sponsor share, its entry fee and its bucket split. */
export interface PrizeConfig {
  id: string;
  tournamentId: string;
  category: string;
  sponsorAmount: number;
  feePerPerson: number;
  registrationFeeTotal: number;
  athleteCount: number;
  buckets: PrizeBucket[];
}

/**
 * One stored prize row. `rankGroup` is a winner group key ("male", "female" or
 * "all", optionally followed by "@" and an age-division key) or one of the
 * markers "gate-in-one", "gate-in-one-none" and "prize-sheet"; `gates` lists
 * gate codes such as "A1,B12" (null: every gate); `sheet` null is the unnamed
 * prize sheet.
 */
export interface Prize {
  id: string;
  category: string;
  name: string;
  amount: number;
  source: string;
  rankGroup: string | null;
  rank: number | null;
  recipient: string | null;
  gates: string | null;
  sheet: string | null;
}

/** A prize row as save_prizes takes it; absent optional keys read as null. */
export interface PrizeInput {
  name: string;
  amount: number;
  source: string;
  rankGroup?: string | null;
  rank?: number | null;
  recipient?: string | null;
  gates?: string | null;
  sheet?: string | null;
}

/** One prize of a formula: a fixed amount, or a percent of the budget it is paid from. */
export interface FormulaPrize {
  name: string;
  rank: number | null;
  /** "male", "female" or "each". */
  sex: string | null;
  percent: number | null;
  amount: number | null;
  source: string;
}

export interface PrizeFormula {
  name: string;
  prizes: FormulaPrize[];
}

/** One play group as the page keeps it and sends it to save_groups (the six GroupInput keys). */
export interface GroupEntry {
  startCourse: string;
  startGate: number;
  sex: string | null;
  ageDivision: string | null;
  name: string | null;
  athleteIds: string[];
}

/** A play group as get_groups answers it. */
export interface PlayGroup extends GroupEntry {
  matchType: string;
  groupNumber: number;
}
