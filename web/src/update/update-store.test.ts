import { beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdateInfo } from "../platform/commands";
import { dismissUpdate, getUpdateState, runUpdateCheck, setUpdateState, subscribeUpdateStore } from "./update-store";

const checkForUpdate = vi.hoisted(() => vi.fn());
vi.mock("./update-client", () => ({ checkForUpdate }));

const offer = (version: string): UpdateInfo => ({ version, date: "d", notes: null, url: "u", size: 1 });

beforeEach(() => {
  checkForUpdate.mockReset();
  setUpdateState({ info: null, checking: false, dismissedVersion: null });
});

describe("runUpdateCheck", () => {
  it("a manual check shows a put-off version again; an automatic one keeps it put off", async () => {
    checkForUpdate.mockResolvedValue(offer("0.8.0"));
    await runUpdateCheck(false);
    dismissUpdate();
    expect(getUpdateState().dismissedVersion).toBe("0.8.0");
    await runUpdateCheck(false);
    expect(getUpdateState()).toEqual({ info: offer("0.8.0"), checking: false, dismissedVersion: "0.8.0" });
    expect(await runUpdateCheck(true)).toEqual(offer("0.8.0"));
    expect(getUpdateState()).toEqual({ info: offer("0.8.0"), checking: false, dismissedVersion: null });
  });

  it("a failed automatic check changes nothing; a failed manual one passes its text on", async () => {
    setUpdateState({ info: offer("0.8.0") });
    checkForUpdate.mockRejectedValue("ตรวจอัปเดตไม่สำเร็จ (404) — ลองใหม่ภายหลัง");
    expect(await runUpdateCheck(false)).toEqual(offer("0.8.0"));
    await expect(runUpdateCheck(true)).rejects.toBe("ตรวจอัปเดตไม่สำเร็จ (404) — ลองใหม่ภายหลัง");
    expect(getUpdateState()).toEqual({ info: offer("0.8.0"), checking: false, dismissedVersion: null });
  });

  it("a check that offers nothing removes the offer", async () => {
    setUpdateState({ info: offer("0.8.0") });
    checkForUpdate.mockResolvedValue(null);
    expect(await runUpdateCheck(false)).toBeNull();
    expect(getUpdateState().info).toBeNull();
  });

  it("never runs two checks at once, and tells listeners of every change", async () => {
    let answer: (info: UpdateInfo | null) => void = () => undefined;
    checkForUpdate.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const seen: boolean[] = [];
    const stop = subscribeUpdateStore(() => seen.push(getUpdateState().checking));
    setUpdateState({ info: offer("0.7.9") });
    const first = runUpdateCheck(false);
    expect(await runUpdateCheck(true)).toEqual(offer("0.7.9"));
    expect(checkForUpdate).toHaveBeenCalledTimes(1);
    answer(offer("0.8.0"));
    expect(await first).toEqual(offer("0.8.0"));
    stop();
    setUpdateState({ info: null });
    expect(seen).toEqual([false, true, true, false]);
  });
});
