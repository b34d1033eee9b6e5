// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { drawEveryRow, everyRowHeld, withEveryRowDrawn } from "./every-row";

describe("the holds that draw every row", () => {
  const releases: (() => void)[] = [];
  afterEach(() => {
    releases.forEach((release) => release());
    releases.length = 0;
  });
  const hold = () => {
    const release = drawEveryRow();
    releases.push(release);
    return release;
  };

  it("ends only when every hold is released, however often one of them is", () => {
    const print = hold();
    const exporting = hold();
    print();
    print();
    expect(everyRowHeld()).toBe(true);
    exporting();
    expect(everyRowHeld()).toBe(false);
    exporting();
    const next = hold();
    expect(everyRowHeld()).toBe(true);
    next();
    expect(everyRowHeld()).toBe(false);
  });

  it("holds while a read runs, also one that fails", () => {
    expect(withEveryRowDrawn(() => everyRowHeld())).toBe(true);
    const failing = () =>
      withEveryRowDrawn(() => {
        throw new Error("read failed");
      });
    expect(failing).toThrow("read failed");
    expect(everyRowHeld()).toBe(false);
  });
});
