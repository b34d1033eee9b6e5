import { afterEach, describe, expect, it } from "vitest";
import { APP_CONFIG_KEYS, applyAppConfig, builtInAppConfig, setAgeDivisions, uiConfig, type AppConfig } from "./config";

const pristine = { ...uiConfig };
afterEach(() => Object.assign(uiConfig, pristine));

describe("uiConfig", () => {
  it("starts with the built-in defaults and a course par of 48", () => {
    const { coursePar, ...record } = uiConfig;
    expect(record).toEqual(builtInAppConfig());
    expect(coursePar).toBe(48);
    expect(Object.keys(record)).toEqual(APP_CONFIG_KEYS);
  });

  it("built-in default lists of percentages each sum to 100", () => {
    const config = builtInAppConfig();
    const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
    expect(sum(config.defaultBuckets.map((b) => b.percentage))).toBe(100);
    expect(sum(config.awardsRankPercents)).toBe(100);
    expect(sum(config.awardsTop5Percents)).toBe(100);
  });

  it("hands out a fresh copy of the defaults on every call", () => {
    const first = builtInAppConfig();
    first.matchTypes.push("x");
    first.ageDivisions[0].label = "changed";
    expect(builtInAppConfig().matchTypes).toEqual(["บุคคล", "ทีม", "คู่ผสม"]);
    expect(builtInAppConfig().ageDivisions[0].label).toBe("รุ่นอายุ 54 ปีลงมา");
    expect(uiConfig.ageDivisions[0].label).toBe("รุ่นอายุ 54 ปีลงมา");
  });
});

describe("applyAppConfig", () => {
  it("replaces every key as given and recomputes the course par", () => {
    const answer: AppConfig = { ...builtInAppConfig(), gates: 9, gatePar: 3, matchTypes: [], ageDivisions: [] };
    applyAppConfig(answer);
    expect(uiConfig.gates).toBe(9);
    expect(uiConfig.coursePar).toBe(27);
    expect(uiConfig.matchTypes).toEqual([]);
    expect(uiConfig.ageDivisions).toEqual([]);
  });

  it.each([null, undefined])("refuses %s without changing anything", (missing) => {
    expect(() => applyAppConfig(missing as unknown as AppConfig)).toThrow();
    expect(uiConfig).toEqual(pristine);
  });

  it("setAgeDivisions changes only the divisions", () => {
    const divisions = [{ key: "div-1", label: "x", minAge: null, maxAge: null }];
    setAgeDivisions(divisions);
    expect(uiConfig).toEqual({ ...pristine, ageDivisions: divisions });
  });
});
