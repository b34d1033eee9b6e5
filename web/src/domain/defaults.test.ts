// The page's built-in configuration must be the one the native side writes into a new
// config.json: a window whose get_app_config failed works with exactly those values.
// defaults.native.json is the native get_app_config answer on an empty data folder; a
// native test keeps it in step with the native defaults.
import { describe, expect, it } from "vitest";
import { APP_CONFIG_KEYS, builtInAppConfig, uiConfig } from "./config";
import nativeDefaults from "./defaults.native.json";

describe("built-in defaults", () => {
  const native = nativeDefaults as Record<string, unknown>;
  const web = builtInAppConfig() as unknown as Record<string, unknown>;

  it("have the same keys in the same order on both sides", () => {
    expect(Object.keys(native)).toEqual(APP_CONFIG_KEYS);
    expect(Object.keys(web)).toEqual(APP_CONFIG_KEYS);
  });

  it.each(APP_CONFIG_KEYS)("%s is the same on both sides", (key) => {
    expect(web[key]).toStrictEqual(native[key]);
  });

  it("only the page adds the course par, derived from the native gates and par", () => {
    expect(native).not.toHaveProperty("coursePar");
    expect(uiConfig.coursePar).toBe((native.gates as number) * (native.gatePar as number));
  });
});
