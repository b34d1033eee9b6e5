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
