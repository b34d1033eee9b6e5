// The page's live copy of the system configuration. Every window starts with
// the built-in defaults (the same values the native side writes into a new
// config.json) and replaces them once at start-up with the get_app_config
// answer. Pages read `uiConfig` when they render; nothing subscribes to it.

export interface HandicapRange {
  min: number;
  max: number;
  handicap: number;
}

export interface DefaultBucket {
  label: string;
  percentage: number;
}

export interface RegistrationMode {
  matchType: string;
  label: string;
  minMembers: number;
  maxMembers: number;
  sharedScorecard?: boolean | null;
  countBest?: number | null;
}

export interface AgeDivision {
  key: string;
  label: string;
  minAge: number | null;
  maxAge: number | null;
}

/** The configuration record as get_app_config answers it: all 18 keys. */
export interface AppConfig {
  gates: number;
  gatePar: number;
  awardsTopN: number;
  handicapRanges: HandicapRange[];
  defaultBuckets: DefaultBucket[];
  matchTypes: string[];
  awardsBonusBucketLabel: string;
  awardsRefundBucketLabel: string;
  awardsReserveBucketLabel: string;
  awardsRankPercents: number[];
  awardsTop5Percents: number[];
  awardsGenderSplitMatchTypes: string[];
  registrationModes: RegistrationMode[];
  cashRoundingStep: number;
  groupMinSize: number;
  groupMaxSize: number;
  gateInOnePrize: number;
  ageDivisions: AgeDivision[];
}

/** The configuration as pages see it: the record plus the par of one course. */
export interface UiConfig extends AppConfig {
  coursePar: number;
}

/** The 18 keys in their declared order. */
export const APP_CONFIG_KEYS: readonly (keyof AppConfig)[] = [
  "gates",
  "gatePar",
  "awardsTopN",
  "handicapRanges",
  "defaultBuckets",
  "matchTypes",
  "awardsBonusBucketLabel",
  "awardsRefundBucketLabel",
  "awardsReserveBucketLabel",
  "awardsRankPercents",
  "awardsTop5Percents",
  "awardsGenderSplitMatchTypes",
  "registrationModes",
  "cashRoundingStep",
  "groupMinSize",
  "groupMaxSize",
  "gateInOnePrize",
  "ageDivisions",
];

/** A fresh copy of the built-in configuration; callers may change what they get. */
export function builtInAppConfig(): AppConfig {
  return {
    gates: 12,
    gatePar: 4,
    awardsTopN: 10,
    handicapRanges: [
      { min: 1, max: 3, handicap: 0 },
      { min: 4, max: 6, handicap: 2 },
      { min: 7, max: 10, handicap: 4 },
      { min: 11, max: 13, handicap: 6 },
      { min: 14, max: 16, handicap: 8 },
      { min: 17, max: 19, handicap: 10 },
    ],
    defaultBuckets: [
      { label: "คืนเงินทุก ๆ คน", percentage: 20 },
      { label: "รางวัล", percentage: 40 },
      { label: "ปลายปี", percentage: 10 },
      { label: "อาหาร", percentage: 20 },
      { label: "สำรองไว้", percentage: 10 },
    ],
    matchTypes: ["บุคคล", "ทีม", "คู่ผสม"],
    awardsBonusBucketLabel: "รางวัล",
    awardsRefundBucketLabel: "คืนเงิน",
    awardsReserveBucketLabel: "สำรอง",
    awardsRankPercents: [25, 18, 13, 10, 8, 7, 6, 5, 4, 4],
    awardsTop5Percents: [35, 26, 17, 12, 10],
    awardsGenderSplitMatchTypes: ["บุคคล"],
    registrationModes: [
      { matchType: "บุคคล", label: "แบบเดี่ยว", minMembers: 1, maxMembers: 1 },
      { matchType: "ทีม", label: "แบบทีม", minMembers: 4, maxMembers: 6, countBest: 4 },
      { matchType: "คู่ผสม", label: "แบบคู่", minMembers: 2, maxMembers: 2, sharedScorecard: true },
    ],
    cashRoundingStep: 20,
    groupMinSize: 3,
    groupMaxSize: 5,
    gateInOnePrize: 200,
    ageDivisions: [
      { key: "u54", label: "รุ่นอายุ 54 ปีลงมา", minAge: null, maxAge: 54 },
      { key: "o55", label: "รุ่นอายุ 55 ปีขึ้นไป", minAge: 55, maxAge: null },
      { key: "u69", label: "รุ่นอายุ 69 ปีลงมา", minAge: null, maxAge: 69 },
      { key: "o70", label: "รุ่นอายุ 70 ปีขึ้นไป", minAge: 70, maxAge: null },
    ],
  };
}

function withCoursePar(config: AppConfig): UiConfig {
  return { ...config, coursePar: config.gates * config.gatePar };
}

/**
 * The live configuration. It is one object for the whole run, changed in place,
 * so every module that imported it sees the values installed later.
 */
export const uiConfig: UiConfig = withCoursePar(builtInAppConfig());

/**
 * Installs the get_app_config answer: every key replaced as given (the record
 * always carries all 18), and the course par recomputed. Without a record it
 * throws before changing anything, so the defaults stay whole.
 */
export function applyAppConfig(config: AppConfig): void {
  if (config === null || typeof config !== "object") {
    throw new TypeError("applyAppConfig: no configuration record");
  }
  const target = uiConfig as unknown as Record<string, unknown>;
  const source = config as unknown as Record<string, unknown>;
  for (const key of APP_CONFIG_KEYS) target[key] = source[key];
  uiConfig.coursePar = uiConfig.gates * uiConfig.gatePar;
}

/** Installs the divisions answered by save_age_divisions; nothing else changes. */
export function setAgeDivisions(divisions: AgeDivision[]): void {
  uiConfig.ageDivisions = divisions;
}

/** Display labels of a tournament's `format`. */
export const formatLabels: Record<string, string> = {
  hat: "เปิดหมวก",
  open: "OPEN",
};
