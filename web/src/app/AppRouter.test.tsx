// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { matchRoutes } from "react-router-dom";
import { afterEach, describe, expect, it, vi } from "vitest";
import { holdPageForPrint } from "../paper/print";
import { AppRouter } from "./AppRouter";
import { appRoutes, sidebarLinks } from "./routes";

vi.mock("../platform/platform", () => ({
  getAppVersion: vi.fn(() => Promise.resolve("0.7.6")),
  onCloseRequested: vi.fn(() => () => {}),
  updateSiteBaseUrl: "",
}));

afterEach(cleanup);

const matchedPath = (path: string) => matchRoutes([...appRoutes], path)?.[0].route.path ?? null;

describe("route table", () => {
  it("holds the ten paths in order, and the sidebar the nine links without /match-result", () => {
    expect(appRoutes.map((r) => r.path)).toEqual([
      "/", "/register", "/groups", "/match-result", "/score-board",
      "/handicap", "/ranking", "/awards", "/budget", "/help",
    ]);
    expect(sidebarLinks.map((l) => [l.label, l.to])).toEqual([
      ["แดชบอร์ด", "/"],
      ["ลงทะเบียน", "/register"],
      ["จัดกลุ่ม", "/groups"],
      ["กระดานคะแนน", "/score-board"],
      ["แฮนดิแคป", "/handicap"],
      ["ผลการแข่งขัน/อันดับ", "/ranking"],
      ["รางวัล", "/awards"],
      ["งบประมาณ", "/budget"],
      ["วิธีใช้", "/help"],
    ]);
  });

  it.each([
    ["/register", "/register"],
    ["/Register", "/register"],
    ["/register/", "/register"],
    ["/SCORE-BOARD/", "/score-board"],
    ["/", "/"],
    ["/nowhere", null],
    ["/register/extra", null],
  ])("%s matches %s", (path, expected) => {
    expect(matchedPath(path)).toBe(expected);
  });
});

describe("AppRouter", () => {
  it("replaces /match-result with /score-board inside the frame", async () => {
    window.history.replaceState(null, "", "/match-result");
    const entries = window.history.length;
    render(<AppRouter configWarning={null} />);
    await waitFor(() => expect(window.location.pathname).toBe("/score-board"));
    expect(window.history.length).toBe(entries);
    expect(screen.getAllByRole("link").map((a) => a.getAttribute("href"))).toEqual(sidebarLinks.map((l) => l.to));
    expect(await screen.findByText("เวอร์ชัน 0.7.6")).toBeTruthy();
  });

  it("starts the page block with the warning line, which stays across pages", async () => {
    window.history.replaceState(null, "", "/nowhere");
    render(<AppRouter configWarning="อ่านไฟล์ config.json ไม่ได้" />);
    const main = screen.getByRole("main");
    const pageBlock = main.lastElementChild!;
    expect(pageBlock.firstElementChild?.textContent).toBe("⚠️ อ่านไฟล์ config.json ไม่ได้ (ตอนนี้ใช้ค่าเริ่มต้นแทน)");
    expect(pageBlock.childElementCount).toBe(1);
    screen.getByText("ลงทะเบียน").click();
    await waitFor(() => expect(window.location.pathname).toBe("/register"));
    expect(main.lastElementChild!.firstElementChild?.textContent).toContain("(ตอนนี้ใช้ค่าเริ่มต้นแทน)");
  });

  it("opens a page chosen while a print holds the page once the print lets go, the last one chosen", async () => {
    window.history.replaceState(null, "", "/nowhere");
    render(<AppRouter configWarning={null} />);
    const link = (label: string) => screen.getByText(label).closest("a")!;
    const letGo = holdPageForPrint();
    act(() => link("วิธีใช้").click());
    act(() => link("ลงทะเบียน").click());
    expect(window.location.pathname).toBe("/nowhere");
    expect(link("วิธีใช้").getAttribute("aria-busy")).toBeNull();
    expect(link("ลงทะเบียน").getAttribute("aria-busy")).toBe("true");
    act(() => letGo());
    await waitFor(() => expect(window.location.pathname).toBe("/register"));
    expect(link("ลงทะเบียน").getAttribute("aria-busy")).toBeNull();
    // With no print, a link opens its page at once.
    act(() => link("แดชบอร์ด").click());
    expect(window.location.pathname).toBe("/");
  });

  it("shows no warning line without a warning", () => {
    window.history.replaceState(null, "", "/nowhere");
    render(<AppRouter configWarning={null} />);
    expect(screen.getByRole("main").lastElementChild!.childElementCount).toBe(0);
  });
});
