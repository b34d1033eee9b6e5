import { describe, expect, it } from "vitest";
import { CellSaves } from "./cell-saves";
import { deferred } from "../widgets/test-deferred";


const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("CellSaves", () => {
  it("sends saves of different cells at once and a cell's next save only after its previous one", async () => {
    const saves = new CellSaves();
    const sent: string[] = [];
    const first = deferred<string>();
    const send = (name: string, answer: Promise<string>) => () => {
      sent.push(name);
      return answer;
    };
    const a4 = saves.run("A-1", send("A-1=4", first.promise));
    const b3 = saves.run("A-2", send("A-2=3", Promise.resolve("ok")));
    const a5 = saves.run("A-1", send("A-1=5", Promise.resolve("ok")));
    await tick();
    expect(sent).toEqual(["A-1=4", "A-2=3"]);
    expect(saves.busy("A-1")).toBe(true);

    first.resolve("ok");
    expect(await a4).toEqual({ ok: true, value: "ok", newest: false });
    expect(await a5).toEqual({ ok: true, value: "ok", newest: true });
    expect(await b3).toEqual({ ok: true, value: "ok", newest: true });
    expect(sent).toEqual(["A-1=4", "A-2=3", "A-1=5"]);
    await tick();
    expect(saves.busy("A-1")).toBe(false);
  });

  it("goes on after a failed save and reports the failure of the newest one", async () => {
    const saves = new CellSaves();
    const older = saves.run("A-1", () => Promise.reject("ล้มเหลว"));
    const newer = saves.run("A-1", () => Promise.reject("ฐานข้อมูลล็อก"));
    expect(await older).toEqual({ ok: false, error: "ล้มเหลว", newest: false });
    expect(await newer).toEqual({ ok: false, error: "ฐานข้อมูลล็อก", newest: true });
  });

  it("lets a refused newer text take the say from a save in flight, and settles after every save", async () => {
    const saves = new CellSaves();
    const answer = deferred<string>();
    const queued = deferred<string>();
    const inFlight = saves.run("A-1", () => answer.promise);
    const other = saves.run("A-2", () => queued.promise);
    saves.supersede("A-1");
    let settled = false;
    void saves.settled().then(() => (settled = true));

    answer.resolve("ok");
    expect(await inFlight).toEqual({ ok: true, value: "ok", newest: false });
    await tick();
    expect(settled).toBe(false);
    queued.resolve("ok");
    await other;
    await tick();
    expect(settled).toBe(true);
  });
});
