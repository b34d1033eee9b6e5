import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig } from "./config";
import { formatVsPar, fromVsPar, gateNumbers, roundedMean, toVsPar } from "./course";

afterEach(() => applyAppConfig(builtInAppConfig()));

describe("formatVsPar with course par 48", () => {
  it.each([
    [48, "E"],
    [50, "+2"],
    [45, "-3"],
    [48.125, "+0.13"],
    [47.875, "-0.12"],
    [50.5, "+2.5"],
    [45.75, "-2.25"],
    [48.004, "E"],
    [47.996, "E"],
    [47.995, "E"],
    [49.005, "+1.01"],
    [48 + 5 / 3, "+1.67"],
  ])("%s strokes read %s", (strokes, text) => {
    expect(formatVsPar(strokes)).toBe(text);
  });
});

describe("course par follows the configuration", () => {
  it("9 gates of par 3 make a course of 27 with gates 1 to 9", () => {
    applyAppConfig({ ...builtInAppConfig(), gates: 9, gatePar: 3 });
    expect(gateNumbers()).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9]);
    expect(formatVsPar(27)).toBe("E");
    expect(toVsPar(30)).toBe(3);
    expect(fromVsPar(-2)).toBe(25);
  });

  it("the built-in course has gates 1 to 12", () => {
    expect(gateNumbers()).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  });
});

describe("roundedMean", () => {
  it.each([
    [[], 0],
    [[1, 2, 2], 1.67],
    [[48], 48],
    [[1, 2], 1.5],
    [[1, 1, 1, 2, 2, 2, 2, 2], 1.63], // 1.625: the half goes up
    [[-1, -1, -1, -2, -2, -2, -2, -2], -1.62], // -1.625: the half goes toward positive infinity
    [[1.0, 1.01], 1.01], // 1.005, stored a hair below
    [[32.175], 32.18], // 32.175 stored a hair below: rounded as whole hundredths
    [[...new Array(33).fill(32), ...new Array(7).fill(33)], 32.18], // 1287 / 40 = 32.175
    [[-0.001], 0],
  ])("%j gives %s", (values, mean) => {
    expect(roundedMean(values)).toBe(mean);
  });

  it("never yields negative zero", () => {
    expect(Object.is(roundedMean([-0.001]), 0)).toBe(true);
  });
});
