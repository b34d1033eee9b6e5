import { describe, expect, it } from "vitest";

describe("web build", () => {
  it("runs unit tests", () => {
    expect(1 + 1).toBe(2);
  });
});
