import { describe, expect, it } from "vitest";
import { countedHold } from "./counted-hold";

describe("a counted hold", () => {
  it("runs what waits for it once its last holder lets go, print after print, each release counting once", () => {
    const changes: boolean[] = [];
    const hold = countedHold((held) => changes.push(held));
    const ran: string[] = [];
    for (const [print, chosen] of [
      ["first", ["/ranking", "tournament B"]],
      ["second", ["/budget", "tournament A"]],
    ] as const) {
      const letGo = hold.take();
      const reading = hold.take(); // an export's read while the print holds the page
      for (const what of chosen) hold.whenFree(() => ran.push(`${print}: ${what}`));
      letGo();
      letGo();
      expect(hold.held()).toBe(true);
      expect(ran.filter((r) => r.startsWith(print))).toEqual([]);
      reading();
      expect(hold.held()).toBe(false);
    }
    expect(ran).toEqual(["first: /ranking", "first: tournament B", "second: /budget", "second: tournament A"]);
    hold.whenFree(() => ran.push("at once"));
    expect(ran.at(-1)).toBe("at once");
    expect(changes).toEqual([true, true, true, false, true, true, true, false]);
  });
});
