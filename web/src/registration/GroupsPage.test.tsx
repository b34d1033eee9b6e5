// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { athleteRecord, tournamentRecord } from "../domain/test-fixtures";
import { pageHeldForPrint } from "../paper/print";
import { printPage } from "../platform/platform";
import { deferred } from "../widgets/test-deferred";
import { TournamentProvider } from "../tournaments/TournamentProvider";
import { GroupsPage } from "./GroupsPage";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../platform/platform", () => ({
  invoke,
  printPage: vi.fn(),
  holdInputForPrint: () => Promise.resolve(),
  dataReadsUnderWay: () => 0,
  messageDialog: vi.fn(),
  onCloseRequested: () => () => {},
}));

// The page is taken as settled at once: what a print waits for is the page's own doing.
vi.mock("../paper/settle", () => ({ pageSettled: () => Promise.resolve(true) }));

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  vi.mocked(printPage).mockReset();
});

// A tournament of four athletes in one group of the individual type.
const athletes = ["a", "b", "c", "d"].map((id) => athleteRecord({ id, name: `นักกีฬา ${id}`, matchType: "บุคคล" }));
const answers: Record<string, unknown> = {
  list_tournaments: [tournamentRecord({ id: "t", name: "ชิงแชมป์" })],
  get_athletes: athletes,
  get_teams: [],
  get_groups: [
    { matchType: "บุคคล", groupNumber: 1, startCourse: "A", startGate: 1, sex: null, ageDivision: null, name: null, athleteIds: ["a", "b", "c", "d"] },
  ],
};

describe("the grouping page's prints", () => {
  it.each(["🖨️ ใบลงทะเบียนผู้มาแข่งขัน", "🖨️ ใบบันทึกคะแนน"])("%s holds the page from the press until the engine has printed", async (button) => {
    invoke.mockImplementation((cmd: string) => (cmd in answers ? Promise.resolve(answers[cmd]) : Promise.reject(cmd)));
    const shell = deferred<void>();
    vi.mocked(printPage).mockReturnValue(shell.promise);
    render(
      <TournamentProvider>
        <GroupsPage />
      </TournamentProvider>,
    );
    const press = await waitFor(() => {
      const found = screen.getByText(button);
      expect((found as HTMLButtonElement).disabled).toBe(false);
      return found;
    });
    // Before the sheets are drawn: another page chosen now would be printed under their name.
    act(() => press.click());
    expect(pageHeldForPrint()).toBe(true);
    await waitFor(() => expect(printPage).toHaveBeenCalled());
    expect(pageHeldForPrint()).toBe(true);
    act(() => window.dispatchEvent(new Event("afterprint")));
    expect(pageHeldForPrint()).toBe(false);
    await act(async () => shell.resolve());
  });

  it("prints the score cards once every group's sheets are drawn, drawn a part at a time", async () => {
    // More groups than are drawn in one task: 60 groups of one player each.
    const many = Array.from({ length: 60 }, (_, i) => athleteRecord({ id: `p${i}`, name: `นักกีฬา ${i}`, matchType: "บุคคล" }));
    const groups = many.map((athlete, i) => ({ ...(answers.get_groups as object[])[0], groupNumber: i + 1, athleteIds: [athlete.id] }));
    const manyAnswers: Record<string, unknown> = { ...answers, get_athletes: many, get_groups: groups };
    invoke.mockImplementation((cmd: string) => (cmd in manyAnswers ? Promise.resolve(manyAnswers[cmd]) : Promise.reject(cmd)));
    let sheetsAtPrint = 0;
    vi.mocked(printPage).mockImplementation(() => {
      sheetsAtPrint = document.querySelectorAll("[data-score-card-sheet]").length;
      return Promise.resolve();
    });
    render(
      <TournamentProvider>
        <GroupsPage />
      </TournamentProvider>,
    );
    const press = await waitFor(() => {
      const found = screen.getByText("🖨️ ใบบันทึกคะแนน");
      expect((found as HTMLButtonElement).disabled).toBe(false);
      return found;
    });
    act(() => press.click());
    await waitFor(() => expect(printPage).toHaveBeenCalled(), { timeout: 5000 });
    expect(sheetsAtPrint).toBe(120);
  });
});
