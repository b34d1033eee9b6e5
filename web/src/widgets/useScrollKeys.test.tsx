// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef, type KeyboardEvent } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { useScrollKeys } from "./useScrollKeys";

afterEach(cleanup);

// A page whose main area scrolls (500 px of 5,000 shown), with a control that handles the page keys
// itself, as the date box's calendar moves by month with them, and a plain button.
function Page() {
  const main = useRef<HTMLElement>(null);
  useScrollKeys(main);
  const ownKeys = (event: KeyboardEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };
  return (
    <main ref={main}>
      <button onKeyDown={ownKeys}>calendar</button>
      <button>plain</button>
    </main>
  );
}

describe("the page keys", () => {
  it.each(["PageDown", "End"])("%s scrolls the main area, except where a control in it takes the key", (key) => {
    render(<Page />);
    const main = screen.getByRole("main");
    Object.defineProperty(main, "clientHeight", { value: 500 });
    Object.defineProperty(main, "scrollHeight", { value: 5000 });
    fireEvent.keyDown(screen.getByText("calendar"), { key });
    expect(main.scrollTop).toBe(0);
    fireEvent.keyDown(screen.getByText("plain"), { key });
    expect(main.scrollTop).toBeGreaterThan(0);
  });
});
