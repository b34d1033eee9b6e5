// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CALENDAR_BUTTON_LABEL, CALENDAR_LABEL, DateInput } from "./DateInput";
import { PAGE_KEYS_LIST, useScrollKeys } from "./useScrollKeys";

afterEach(cleanup);

// A page whose main area scrolls, with the controls that take the page keys for themselves: a text
// field, a text area, a select, the date box (and its calendar), a button that handles the keys
// itself (its handler prevents their default), a button (Space presses it) and a box of its own
// that scrolls; a plain button, from which the keys scroll the page; and maybe a list that
// scrolls in a box of its own and takes the page keys.
function Page({ list = false }: { list?: boolean }) {
  const main = useRef<HTMLElement>(null);
  useScrollKeys(main);
  const [date, setDate] = useState("");
  return (
    <main ref={main} tabIndex={-1}>
      <input aria-label="name" />
      <textarea aria-label="note" />
      <select aria-label="kind">
        <option>a</option>
        <option>b</option>
      </select>
      <DateInput value={date} onChange={setDate} label="day" />
      <button onKeyDown={(event) => event.preventDefault()}>own keys</button>
      <button>plain</button>
      <div data-testid="inner" style={{ overflowY: "auto" }}>
        <button>inside</button>
      </div>
      {list && <div data-testid="list" {...PAGE_KEYS_LIST} />}
    </main>
  );
}

/** Gives `element` a visible height and a content height that the test may change. */
function sized(element: HTMLElement, height: number, content: number) {
  const box = { content };
  Object.defineProperty(element, "clientHeight", { configurable: true, value: height });
  Object.defineProperty(element, "scrollHeight", { configurable: true, get: () => box.content });
  return box;
}

/** The page with its main area 500 px of 5,000 shown, scrolled to 1,000. */
function renderPage(list = false) {
  render(<Page list={list} />);
  const main = screen.getByRole("main");
  const content = sized(main, 500, 5000);
  main.scrollTop = 1000;
  return { main, content };
}

describe("the page keys", () => {
  it.each([
    { from: "a text field", key: "End", target: () => screen.getByRole("textbox", { name: "name" }) },
    { from: "a text area", key: "PageDown", target: () => screen.getByRole("textbox", { name: "note" }) },
    { from: "a select", key: "PageDown", target: () => screen.getByRole("combobox", { name: "kind" }) },
    { from: "the date box", key: "Home", target: () => screen.getByRole("textbox", { name: "day" }) },
    { from: "a control that handles the key itself", key: "End", target: () => screen.getByText("own keys") },
    { from: "a button, Space", key: " ", target: () => screen.getByText("plain") },
    {
      from: "a box in the page that scrolls itself",
      key: "PageDown",
      target: () => {
        sized(screen.getByTestId("inner"), 100, 400);
        return screen.getByText("inside");
      },
    },
  ])("a key pressed in $from is left to it", ({ key, target }) => {
    const { main } = renderPage();
    fireEvent.keyDown(target(), { key });
    expect(main.scrollTop).toBe(1000);
  });

  it("leaves the keys of the date box's calendar to it", () => {
    const { main } = renderPage();
    fireEvent.click(screen.getByRole("button", { name: CALENDAR_BUTTON_LABEL }));
    const calendar = screen.getByRole("dialog", { name: CALENDAR_LABEL });
    const month = calendar.querySelector("[role=grid]")?.getAttribute("aria-label");
    fireEvent.keyDown(document.activeElement!, { key: "PageDown" });
    expect(calendar.querySelector("[role=grid]")?.getAttribute("aria-label")).not.toBe(month);
    expect(main.scrollTop).toBe(1000);
  });

  it.each([
    { key: "PageDown", shift: false, in: "plain", to: 1437 },
    { key: "PageUp", shift: false, in: "plain", to: 563 },
    { key: "End", shift: false, in: "plain", to: 4500 },
    { key: "Home", shift: false, in: "plain", to: 0 },
    { key: " ", shift: false, in: "main", to: 1437 },
    { key: " ", shift: true, in: "main", to: 563 },
  ])("$key (shift $shift) pressed in $in scrolls the page there at once", ({ key, shift, in: where, to }) => {
    const { main } = renderPage();
    const target = where === "main" ? main : screen.getByText(where);
    expect(fireEvent.keyDown(target, { key, shiftKey: shift })).toBe(false);
    expect(main.scrollTop).toBe(to);
  });
});

describe("End on content that grows as it is measured", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame", "performance"] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });
  const frames = (count: number) => {
    for (let i = 0; i < count; i++) act(() => vi.advanceTimersToNextFrame());
  };

  // The main area itself, and a list in it that takes the page keys (End pressed in the main area).
  const setups = [
    {
      name: "the main area",
      start: () => {
        const { main, content } = renderPage();
        fireEvent.keyDown(screen.getByText("plain"), { key: "End" });
        return { scrolled: main, content };
      },
    },
    {
      name: "a list that takes the page keys",
      start: () => {
        const { main } = renderPage(true);
        const list = screen.getByTestId("list");
        const content = sized(list, 400, 3000);
        fireEvent.keyDown(main, { key: "End" });
        return { scrolled: list, content };
      },
    },
  ];

  it.each(setups)("keeps $name at its end while the content grows", ({ start }) => {
    const { scrolled, content } = start();
    const height = scrolled.clientHeight;
    expect(scrolled.scrollTop).toBe(content.content - height);
    for (const grown of [200, 50, 800]) {
      content.content += grown;
      frames(2);
      expect(scrolled.scrollTop).toBe(content.content - height);
    }
  });

  // What the user does while the end is kept: the engine's own scrolling (an arrow key) or a
  // scroll of the user's is never taken back to the end.
  it.each(
    setups.flatMap((setup) => [
      { ...setup, by: "an arrow key", act: (box: HTMLElement) => fireEvent.keyDown(box, { key: "ArrowUp" }) },
      { ...setup, by: "the wheel", act: (box: HTMLElement) => fireEvent.wheel(box) },
      { ...setup, by: "a press", act: (box: HTMLElement) => fireEvent.pointerDown(box) },
    ]),
  )("stops keeping $name at its end on $by", ({ start, act: take }) => {
    const { scrolled, content } = start();
    content.content += 200;
    frames(1);
    take(scrolled);
    scrolled.scrollTop -= 40;
    const at = scrolled.scrollTop;
    content.content += 500;
    frames(3);
    expect(scrolled.scrollTop).toBe(at);
  });
});
