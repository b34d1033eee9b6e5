import { describe, expect, it } from "vitest";
import registered from "./command-names.json";
import { COMMAND_NAMES, NOT_YET_REGISTERED } from "./commands";

// The native side holds its command table to the same list (native/app/command_table_test.cpp).
describe("the command map", () => {
  it("names exactly the commands the native table registers, and the ones still to come", () => {
    const mapped = COMMAND_NAMES.filter((name) => !NOT_YET_REGISTERED.includes(name));
    expect([...mapped].sort()).toEqual([...registered].sort());
    expect(NOT_YET_REGISTERED.filter((name) => registered.includes(name))).toEqual([]);
  });
});
