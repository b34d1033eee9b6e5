import { describe, expect, it } from "vitest";
import { isRankingDisplaySearch } from "./view";

describe("isRankingDisplaySearch", () => {
  it.each([
    ["", false],
    ["?tournament=t1", false],
    ["?view=ranking-display", true],
    ["?tournament=t1&view=ranking-display&date=2025-01-01", true],
    ["?view=Ranking-Display", false],
    ["?view=ranking-display2", false],
    ["?view=other&view=ranking-display", false],
    ["?view=ranking-display&view=other", true],
  ])("%j gives %s", (search, expected) => {
    expect(isRankingDisplaySearch(search)).toBe(expected);
  });
});
