// @vitest-environment jsdom
import { cleanup, render, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ScoreCardSet } from "./ScoreCardSet";

afterEach(cleanup);

const inputs = { title: "ชิงแชมป์", matchType: "บุคคล", date: "1 มีนาคม 2569", gates: 12, minRows: 4 };
// 30 groups of one player: more than one part of the drawing (25 groups).
const groups = Array.from({ length: 30 }, (_, g) => ({
  label: `กลุ่ม ${g + 1}`,
  startCourse: g % 2 === 0 ? "A" : "B",
  players: [{ names: [`นักกีฬา ${g + 1}`], note: "" }],
}));
const sheets = () => [...document.querySelectorAll("[data-score-card-sheet]")];

describe("the score cards", () => {
  it("are told drawn once every group's two sheets are there, each group's start course first", async () => {
    let atDrawn = -1;
    const onDrawn = vi.fn(() => (atDrawn = sheets().length));
    render(<ScoreCardSet {...inputs} groups={groups} onDrawn={onDrawn} />);
    await waitFor(() => expect(onDrawn).toHaveBeenCalledTimes(1));
    expect(atDrawn).toBe(60);
    const texts = sheets().map((sheet) => sheet.textContent ?? "");
    expect(texts[2]).toContain("กลุ่ม 2");
    expect(texts[2]).toContain("คอร์ส B");
    expect(texts[3]).toContain("คอร์ส A");
  });

  it("draw once what stood when they were put on the page, also when their drawing starts again", async () => {
    // Strict mode starts every effect twice, as a page put back on screen does.
    const onDrawn = vi.fn();
    const set = (of: typeof groups) => (
      <StrictMode>
        <ScoreCardSet {...inputs} groups={of} onDrawn={onDrawn} />
      </StrictMode>
    );
    const { rerender } = render(set(groups));
    rerender(set(groups.slice(0, 1)));
    await waitFor(() => expect(onDrawn).toHaveBeenCalled());
    expect(sheets()).toHaveLength(60);
  });

  it("are emptied while still on the page when their container goes", async () => {
    const onDrawn = vi.fn();
    const { rerender } = render(
      <div>
        <ScoreCardSet {...inputs} groups={groups} onDrawn={onDrawn} />
      </div>,
    );
    await waitFor(() => expect(onDrawn).toHaveBeenCalled());
    const block = sheets()[0].parentElement!;
    const emptied = vi.spyOn(block, "replaceChildren");
    let onPage: boolean | null = null;
    emptied.mockImplementation(function (this: HTMLElement) {
      onPage = this.isConnected;
      HTMLElement.prototype.replaceChildren.call(this);
    });
    rerender(<div />);
    expect(emptied).toHaveBeenCalled();
    expect(onPage).toBe(true);
    expect(block.childElementCount).toBe(0);
  });
});
