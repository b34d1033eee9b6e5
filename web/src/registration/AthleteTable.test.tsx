// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import { AthleteTable } from "./AthleteTable";

afterEach(cleanup);
// The columns are measured on a canvas, which jsdom does not draw: every text measures 0. jsdom
// lays nothing out: the main area gets a screen's height, so that the list draws its rows.
beforeAll(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
});
afterAll(() => vi.restoreAllMocks());

describe("AthleteTable", () => {
  it("keeps the athlete being edited drawn, however far from the rows near the screen", () => {
    const athletes = Array.from({ length: 200 }, (_, i) => athleteRecord({ id: `a${i}`, name: `ผู้เล่น ${i}` }));
    const table = (editingId: string | null) => (
      <main>
        <AthleteTable
          heading="นักกีฬา"
          controls={null}
          exportTitle="นักกีฬา"
          athletes={athletes}
          duplicates={new Set()}
          editingId={editingId}
          emptyText=""
          onEdit={() => {}}
          onDelete={() => {}}
        />
      </main>
    );
    const drawn = () => Array.from(document.querySelectorAll<HTMLElement>("tr[data-row-key]"), (row) => row.dataset.rowKey);
    const view = render(table("a150"));
    expect(drawn()).toContain("a0");
    expect(drawn()).toContain("a150");
    expect(drawn()).not.toContain("a149");
    view.rerender(table(null));
    expect(drawn()).not.toContain("a150");
  });
});
