// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tournamentRecord } from "../domain/test-fixtures";
import { holdPageForPrint } from "../paper/print";
import { TournamentBar } from "./TournamentBar";
import { TournamentProvider } from "./TournamentProvider";
import { useTournaments } from "./useTournaments";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../platform/platform", () => ({ invoke, onCloseRequested: () => () => {} }));

afterEach(() => {
  cleanup();
  window.localStorage.clear();
});

function Current() {
  return <p data-testid="current">{useTournaments().current?.id ?? ""}</p>;
}

describe("the tournament bar", () => {
  it("takes another tournament chosen while a print holds the page once the print lets go", async () => {
    const tournaments = ["a", "b"].map((id) => tournamentRecord({ id, name: `ทัวร์ ${id}` }));
    invoke.mockImplementation((cmd: string) => (cmd === "list_tournaments" ? Promise.resolve(tournaments) : Promise.reject(cmd)));
    render(
      <TournamentProvider>
        <TournamentBar />
        <Current />
      </TournamentProvider>,
    );
    await waitFor(() => expect(screen.getByTestId("current").textContent).toBe("a"));
    const letGo = holdPageForPrint();
    fireEvent.change(screen.getByLabelText("ทัวร์นาเมนต์ปัจจุบัน"), { target: { value: "b" } });
    expect(screen.getByTestId("current").textContent).toBe("a");
    act(() => letGo());
    expect(screen.getByTestId("current").textContent).toBe("b");
  });
});
