// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawEveryRow } from "../paper/every-row";
import { GappedRows } from "./FittedTable";
import { remPixels, useDrawnRows, useMeasuredRows, type DrawnRows } from "./useDrawnRows";

// jsdom lays nothing out. The main area shows 400 px, and the list starts 80 px into its content:
// the list's body stands 80 px below the main area's top, less what the main area is scrolled.
const SHOWN = 400;
const LIST_TOP = 80;
const COUNT = 200;
const KEYS = Array.from({ length: COUNT }, (_, i) => `r${i}`);
const ROW_REM = 2.5;

let main: HTMLElement;
beforeEach(() => {
  main = document.body.appendChild(document.createElement("main"));
  Object.defineProperty(main, "clientHeight", { configurable: true, value: SHOWN });
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const top = this.tagName === "TBODY" ? LIST_TOP - main.scrollTop : 0;
    return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
  });
});
afterEach(() => {
  cleanup();
  main.remove();
  vi.restoreAllMocks();
});

interface ListProps {
  keep?: (string | null)[];
  ready?: boolean;
}

// The two kinds of long table: rows of one height, and rows of heights of their own (each
// counting its estimate here: jsdom measures nothing).
const hooks: { name: string; use: (props: ListProps) => DrawnRows }[] = [
  { name: "rows of one height", use: ({ keep, ready }) => useDrawnRows({ keys: KEYS, rowRem: ROW_REM, borderPx: 0, keep, ready }) },
  {
    name: "measured rows",
    use: ({ keep, ready }) => useMeasuredRows({ keys: KEYS, estimate: () => ROW_REM * remPixels(), keep, ready }),
  },
];

function List({ use, ...props }: ListProps & { use: (props: ListProps) => DrawnRows }) {
  const { bodyRef, rows, gapAfter, onFocus } = use(props);
  return (
    <table>
      <tbody ref={bodyRef} onFocus={onFocus}>
        <GappedRows rows={rows} gapAfter={gapAfter} columns={1} keyOf={(index) => KEYS[index]}>
          {(index) => (
            <tr data-row-key={KEYS[index]}>
              <td>{KEYS[index]}</td>
            </tr>
          )}
        </GappedRows>
      </tbody>
    </table>
  );
}

/** The indexes of the rows drawn, and the height of the body: its rows and the room of those left out. */
function drawn() {
  const size = ROW_REM * remPixels();
  const rows = Array.from(main.querySelectorAll<HTMLElement>("tr[data-row-key]"), (row) => KEYS.indexOf(row.dataset.rowKey!));
  const gaps = Array.from(main.querySelectorAll<HTMLElement>("tr[aria-hidden] td"), (cell) => parseFloat(cell.style.height));
  return { rows, height: rows.length * size + gaps.reduce((sum, gap) => sum + gap, 0) };
}

const scrollTo = (top: number) =>
  act(() => {
    main.scrollTop = top;
    main.dispatchEvent(new Event("scroll"));
  });

describe.each(hooks)("a long table of $name", ({ use }) => {
  const show = (props: ListProps = {}) => render(<List use={use} {...props} />, { container: main.appendChild(document.createElement("div")) });
  const full = () => COUNT * ROW_REM * remPixels();

  it("draws the rows on screen and a few beyond each side, the others as their room", () => {
    show();
    scrollTo(100 * ROW_REM * remPixels());
    const size = ROW_REM * remPixels();
    // The rows from the screen's top to its bottom.
    const first = Math.floor((main.scrollTop - LIST_TOP) / size);
    const last = Math.ceil((main.scrollTop + SHOWN - LIST_TOP) / size) - 1;
    const { rows, height } = drawn();
    expect(rows[0]).toBeLessThan(first);
    expect(rows[rows.length - 1]).toBeGreaterThan(last);
    expect(rows).toEqual(Array.from({ length: rows.length }, (_, i) => rows[0] + i));
    expect(rows.length).toBeLessThan(40);
    expect(height).toBe(full());
  });

  it("keeps a row that the page asks to keep drawn wherever the page is scrolled", () => {
    const view = show({ keep: [null, "r150"] });
    expect(drawn().rows).toContain(150);
    expect(drawn().rows).not.toContain(149);
    expect(drawn().height).toBe(full());
    scrollTo(0.5 * full());
    view.rerender(<List use={use} keep={["r10"]} />);
    expect(drawn().rows).toContain(10);
    expect(drawn().rows).not.toContain(150);
    expect(drawn().height).toBe(full());
  });

  it("draws no row before it is ready, only their room, and the rows once it is", () => {
    const view = show({ ready: false, keep: ["r150"] });
    expect(drawn()).toEqual({ rows: [], height: full() });
    view.rerender(<List use={use} ready keep={["r150"]} />);
    expect(drawn().rows).toContain(0);
    expect(drawn().rows).toContain(150);
  });

  it("draws the rows near where the page stood once every row is no longer held, whatever paper mode did to the scroll", () => {
    show();
    const size = ROW_REM * remPixels();
    scrollTo(120 * size);
    let release = () => {};
    act(() => {
      release = drawEveryRow();
    });
    // Laid out as it prints, the main area does not scroll.
    scrollTo(0);
    act(() => {
      release();
      main.scrollTop = 120 * size;
    });
    const { rows } = drawn();
    expect(rows).toContain(120);
    expect(rows).not.toContain(0);
  });

  it("keeps the screen's viewport while every row is held, and draws the rows near the screen at once after", () => {
    // The main area, as paper mode makes it while every row is held: as tall as the page.
    const resized: (() => void)[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          resized.push(() => callback());
        }
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    let height = SHOWN;
    Object.defineProperty(main, "clientHeight", { configurable: true, get: () => height });
    try {
      show();
      let release = () => {};
      act(() => {
        release = drawEveryRow();
      });
      height = 50 * SHOWN;
      act(() => resized.forEach((resize) => resize()));
      // Back on screen; the engine tells of the main area's size again only later.
      height = SHOWN;
      act(release);
      expect(drawn().rows.length).toBeLessThan(40);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("reads nothing of the page's layout while every row is drawn, however often it draws", () => {
    const view = show();
    let release = () => {};
    act(() => {
      release = drawEveryRow();
    });
    const reads = vi.mocked(Element.prototype.getBoundingClientRect).mock.calls.length;
    for (const keep of [["r5"], ["r6"], []]) view.rerender(<List use={use} keep={keep} />);
    expect(vi.mocked(Element.prototype.getBoundingClientRect).mock.calls.length).toBe(reads);
    act(release);
  });

  it("draws every row while the page prints or is read for an export, and the rows near the screen after", () => {
    show();
    let release = () => {};
    act(() => {
      release = drawEveryRow();
    });
    try {
      expect(drawn()).toEqual({ rows: KEYS.map((_, i) => i), height: full() });
    } finally {
      act(release);
    }
    expect(drawn().rows.length).toBeLessThan(40);
  });
});
