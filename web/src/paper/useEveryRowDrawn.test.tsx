// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { drawEveryRow } from "./every-row";
import { useEveryRowDrawn } from "./useEveryRowDrawn";

afterEach(cleanup);

function List() {
  return <p>{useEveryRowDrawn() ? "every row" : "rows near the screen"}</p>;
}

// A print measures the rows the moment it has asked for them, and puts its page back the moment
// the engine is done: the lists must have drawn by then, not at React's next turn.
describe("the lists drawing every row", () => {
  it("draw them, and stop, at once: around the engine's print and for a hold", () => {
    const { container } = render(<List />);
    window.dispatchEvent(new Event("beforeprint"));
    expect(container.textContent).toBe("every row");
    window.dispatchEvent(new Event("afterprint"));
    expect(container.textContent).toBe("rows near the screen");
    const release = drawEveryRow();
    expect(container.textContent).toBe("every row");
    release();
    expect(container.textContent).toBe("rows near the screen");
  });

  it("stop when the page's own print lets them go, though the engine has yet to say it has printed", () => {
    const { container } = render(<List />);
    const release = drawEveryRow();
    window.dispatchEvent(new Event("beforeprint"));
    // The page is put back once the shell answers, which can come before the engine's afterprint.
    release();
    expect(container.textContent).toBe("rows near the screen");
    window.dispatchEvent(new Event("afterprint"));
    expect(container.textContent).toBe("rows near the screen");
  });
});
