// @vitest-environment jsdom
// A page laid out for paper, in a layout of measured boxes: jsdom lays nothing out, so every box
// stands where a small block layout puts it (each element below the one before, as tall as its
// children or as its `data-h`, or beside the one before with `data-beside`; a table's rows one
// below the other, its cells 100 px wide by their `data-col`, the last row a cell spans taller
// where the rows it spans are less than the cell's text, its `data-content-h`; hidden elements
// take no room, nor do the parts of a table on screen or the table in their place in print). The page holds a long list drawn
// near the screen until every row is drawn, a table kept whole with its heading, a table of row
// groups kept whole and one of cells spanning rows, all in a grid of one column.
import { act, cleanup, render } from "@testing-library/react";
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  PAPER_ATTRIBUTE,
  PAPER_CUT_ATTRIBUTE,
  PAPER_LATER_ATTRIBUTE,
  PAPER_MEASURING_ATTRIBUTE,
  PAPER_PART_ATTRIBUTE,
  PAPER_PARTED_ATTRIBUTE,
  pageArea,
} from "./page-layout";
import { FOOT_SLACK_PX, layOutForPaper, type PaperLayout } from "./paper";
import { useEveryRowOf } from "./useEveryRowDrawn";

// The reads of the page's data under way.
let reads = 0;
vi.mock("../platform/platform", () => ({ dataReadsUnderWay: () => reads, holdInputForPrint: () => Promise.resolve() }));

const PAGE = (pageArea().height * 96) / 25.4;
const ROOM = PAGE - FOOT_SLACK_PX;
const COLUMN = 100;

interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

// Whether the engine prints the page now: laid out as it prints, not as on screen.
let printing = false;
// Only the hidden attribute and the marks of a table cut into parts hide (jsdom works out styles
// slowly, and applies no media rule).
const displayed = (element: Element) =>
  !(element as HTMLElement).hidden &&
  !element.hasAttribute(PAPER_LATER_ATTRIBUTE) &&
  !element.hasAttribute(printing ? PAPER_PARTED_ATTRIBUTE : PAPER_PART_ATTRIBUTE);
const own = (element: Element) => Number((element as HTMLElement).dataset?.h ?? NaN);
// The parts of tables (copies without the table's id) shown in each layout.
let partsInLayouts: number[] = [];
// The table rows shown in each layout, and whether a task ran between it and the one before.
let rowsInLayouts: { rows: number; afterTask: boolean }[] = [];
let taskRan = false;

/** Every displayed element's box, by the block layout above. */
function layOut(): Map<Element, Box> {
  const boxes = new Map<Element, Box>();
  const across = (element: Element, top: number, bottom: number) => {
    const col = Number((element as HTMLElement).dataset.col ?? 0);
    const span = (element as HTMLTableCellElement).colSpan || 1;
    return { top, bottom, left: col * COLUMN, right: (col + span) * COLUMN };
  };
  const place = (element: Element, top: number): number => {
    if (!displayed(element)) return top;
    if (element instanceof HTMLTableElement) {
      let y = top;
      for (const section of element.children) {
        if (!displayed(section) || !(section instanceof HTMLTableSectionElement)) continue;
        const rows = [...section.rows].filter(displayed);
        const cells = (i: number) => [...rows[i].cells].filter(displayed);
        const lastOf = (i: number, cell: HTMLTableCellElement) => Math.min(rows.length, i + Math.max(1, cell.rowSpan)) - 1;
        const heights = rows.map(own);
        rows.forEach((_, i) => {
          for (const cell of cells(i)) {
            const last = lastOf(i, cell);
            const spanned = heights.slice(i, last + 1).reduce((sum, h) => sum + h, 0);
            heights[last] += Math.max(0, Number(cell.dataset.contentH ?? 0) - spanned);
          }
        });
        const tops: number[] = [];
        const start = y;
        rows.forEach((row, i) => {
          tops.push(y);
          boxes.set(row, { ...across(row, y, y + heights[i]), left: 0, right: 10 * COLUMN });
          y += heights[i];
        });
        rows.forEach((_, i) => {
          for (const cell of cells(i)) {
            const last = lastOf(i, cell);
            boxes.set(cell, across(cell, tops[i], tops[last] + heights[last]));
          }
        });
        boxes.set(section, { top: start, bottom: y, left: 0, right: 10 * COLUMN });
      }
      boxes.set(element, { top, bottom: y, left: 0, right: 10 * COLUMN });
      return y;
    }
    let y = top;
    if (Number.isFinite(own(element))) y += own(element);
    else {
      let above = top;
      for (const child of element.children) {
        const beside = (child as HTMLElement).dataset?.beside !== undefined;
        const bottom = place(child, beside ? above : y);
        if (beside) {
          const box = boxes.get(child);
          if (box) boxes.set(child, { ...box, left: 5 * COLUMN, right: 10 * COLUMN });
        } else above = y;
        y = Math.max(y, bottom);
      }
    }
    boxes.set(element, { top, bottom: y, left: 0, right: 10 * COLUMN });
    return y;
  };
  place(document.body, 0);
  partsInLayouts.push([...document.querySelectorAll("table")].filter((table) => table.id === "" && boxes.has(table)).length);
  rowsInLayouts.push({ rows: [...document.querySelectorAll("tbody > tr")].filter((row) => boxes.has(row)).length, afterTask: taskRan });
  taskRan = false;
  setTimeout(() => (taskRan = true), 0);
  return boxes;
}

function rect(box: Box | undefined): DOMRect {
  const { top, bottom, left, right } = box ?? { top: 0, bottom: 0, left: 0, right: 0 };
  return { top, bottom, left, right, x: left, y: top, width: right - left, height: bottom - top, toJSON: () => ({}) } as DOMRect;
}

// The layout, laid out again once the document has changed (the changes read as they come, and
// those taken by the observer's own callback after a wait).
let laidOut: Map<Element, Box> | null = null;
const changes = new MutationObserver(() => (laidOut = null));
function boxes(): Map<Element, Box> {
  if (changes.takeRecords().length > 0) laidOut = null;
  return (laidOut ??= layOut());
}

beforeEach(() => {
  reads = 0;
  laidOut = null;
  printing = false;
  partsInLayouts = [];
  rowsInLayouts = [];
  changes.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    if (this === document.documentElement) {
      boxes();
      return rect(undefined);
    }
    return rect(boxes().get(this));
  });
  vi.spyOn(Element.prototype, "getClientRects").mockImplementation(function (this: Element) {
    const box = boxes().get(this);
    return (box ? [rect(box)] : []) as unknown as DOMRectList;
  });
});
afterEach(() => {
  act(() => layouts.splice(0).forEach((paper) => paper.restore()));
  changes.disconnect();
  cleanup();
  document.body.innerHTML = "";
  document.head.innerHTML = "";
  vi.restoreAllMocks();
});

const LIST = 250;
const TEAMS = 10;

/** The long list: its first rows near the screen, every row while every row is to be drawn (a batch at a time for paper). */
function LongList() {
  const { everyRow, limit } = useEveryRowOf(LIST);
  const shown = everyRow ? Math.min(LIST, limit) : 8;
  return (
    <table id="list">
      <colgroup>
        <col />
        <col />
      </colgroup>
      <thead>
        <tr data-h="30">
          <th data-col="0">ลำดับ</th>
          <th data-col="1">ชื่อ</th>
        </tr>
      </thead>
      <tbody>
        {Array.from({ length: shown }, (_, i) => (
          <tr key={i} data-h="40" data-key={`a${i}`}>
            <td data-col="0">{i + 1}</td>
            <td data-col="1">นักกีฬา {i + 1}</td>
            <td className="print:hidden" hidden>
              <button type="button">แก้ไข</button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** Teams of a head row and four members, each group of rows kept whole, or under cells spanning them. */
function Teams({ id, spanning }: { id: string; spanning: boolean }) {
  const rows = (t: number) =>
    Array.from({ length: 5 }, (_, k) => (
      <tr key={`${t}-${k}`} data-h="45" data-key={`${id}${t}-${k}`}>
        {k === 0 && spanning && (
          <td data-col="0" rowSpan={5}>
            ทีม {t + 1}
          </td>
        )}
        <td data-col={spanning ? "1" : "0"}>{k === 4 ? "รวม" : `สมาชิก ${k + 1}`}</td>
      </tr>
    ));
  return (
    <table id={id}>
      <thead>
        <tr data-h="30">
          <th data-col="0">ทีม</th>
          <th data-col="1">ชื่อ</th>
        </tr>
      </thead>
      {spanning ? (
        <tbody>{Array.from({ length: TEAMS }, (_, t) => rows(t))}</tbody>
      ) : (
        Array.from({ length: TEAMS }, (_, t) => (
          <tbody key={t} className="whole">
            {rows(t)}
          </tbody>
        ))
      )}
    </table>
  );
}

function Page() {
  return (
    <main>
      <div className="stack">
        <div data-h="100">หัวกระดาษ</div>
        <section id="kept" className="whole">
          <h2 data-h="30">ผู้สนับสนุน</h2>
          <table id="small">
            <thead>
              <tr data-h="30">
                <th data-col="0">ลำดับ</th>
              </tr>
            </thead>
            <tbody>
              {Array.from({ length: 5 }, (_, i) => (
                <tr key={i} data-h="40">
                  <td data-col="0">{i + 1}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
        <LongList />
        <Teams id="groups" spanning={false} />
        <Teams id="spans" spanning />
      </div>
    </main>
  );
}

/** The page, with a filler that leaves the kept table a little less room than it needs. */
function showPage() {
  const style = document.head.appendChild(document.createElement("style"));
  style.textContent = "* { margin: 0 } .whole { break-inside: avoid } .stack { display: grid; row-gap: 24px }";
  render(<Page />);
  const filler = document.querySelector<HTMLElement>('[data-h="100"]')!;
  // The kept block is 30 + 30 + 5 × 40 = 260 px: it starts 1 px too low to fit the first page.
  filler.dataset.h = String(ROOM - 260 + 1);
}

/** A page of a score card sheet, with a table of its own. */
function showSheets() {
  render(
    <main>
      <div data-print-sheet="" data-h="700">
        <table>
          <tbody>
            <tr data-h="40">
              <td data-col="0">ใบบันทึกคะแนน</td>
            </tr>
          </tbody>
        </table>
      </div>
    </main>,
  );
}

/** The parts printed in place of the table `id`: the tables without an id that follow it, but those cut again. */
function partsOf(id: string): HTMLTableElement[] {
  const parts: HTMLTableElement[] = [];
  for (let next = document.getElementById(id)?.nextElementSibling; next instanceof HTMLTableElement && next.id === ""; next = next.nextElementSibling) {
    if (!next.hasAttribute(PAPER_PARTED_ATTRIBUTE)) parts.push(next);
  }
  return parts;
}
const rowKeys = (tables: HTMLTableElement[]) =>
  tables.flatMap((table) => [...table.tBodies].flatMap((body) => [...body.rows].map((row) => row.dataset.key)));
const heightOf = (element: Element) => element.getBoundingClientRect().height;

// The layouts of a test, put back after it also when it fails before it puts them back itself.
const layouts: PaperLayout[] = [];
async function lay({ printing = true } = {}): Promise<PaperLayout> {
  let paper: PaperLayout | null = null;
  await act(async () => {
    paper = await layOutForPaper();
  });
  layouts.push(paper!);
  if (printing) startPrinting();
  return paper!;
}
/** The engine starts to print the page: it is laid out as it prints. */
const startPrinting = () => {
  printing = true;
  laidOut = null;
};

describe("a page laid out for paper", () => {
  it("cuts its long tables into parts that each fit a page, each with its head and the measured columns", async () => {
    showPage();
    const paper = await lay({ printing: false });
    expect(paper.fault).toBeNull();
    // Each part is as tall as the rows it was cut from: none is laid out until the engine prints,
    // and the page's own table stays on screen.
    expect(Math.max(...partsInLayouts)).toBe(0);
    expect(document.getElementById("list")!.getClientRects()).toHaveLength(1);
    startPrinting();
    // Every part, and every table printed as it stands, keeps nothing whole on its own.
    expect(document.getElementById("small")!.hasAttribute(PAPER_CUT_ATTRIBUTE)).toBe(true);

    const list = document.getElementById("list") as HTMLTableElement;
    const parts = partsOf("list");
    expect(list.getClientRects()).toHaveLength(0);
    expect(parts.length).toBeGreaterThan(2);
    // Every row once, in order: every row was drawn for the print. What does not print is not copied.
    expect(rowKeys(parts)).toEqual(Array.from({ length: LIST }, (_, i) => `a${i}`));
    expect(parts.some((part) => part.querySelector(".print\\:hidden"))).toBe(false);
    expect(parts.map((part) => part.tBodies[0].rows[0].cells.length)).toEqual(parts.map(() => 2));
    parts.forEach((part, i) => {
      expect(part.hasAttribute(PAPER_CUT_ATTRIBUTE)).toBe(true);
      expect(part.tHead?.textContent).toBe("ลำดับชื่อ");
      expect([...part.querySelectorAll("col")].map((col) => col.style.width)).toEqual([`${COLUMN}px`, `${COLUMN}px`]);
      // The first part fills what is left of its page; every other starts a page and fits it.
      if (i > 0) {
        expect(part.style.breakBefore).toBe("page");
        expect(heightOf(part)).toBeLessThanOrEqual(ROOM);
      }
    });
    paper.restore();
  });

  it("lays the rows drawn for paper out a batch at a time, each batch in a task of its own, and measures every row", async () => {
    showPage();
    const paper = await lay({ printing: false });
    expect(paper.fault).toBeNull();
    // The page's own rows (not those of the parts cut from them).
    const all = document.querySelectorAll("table[id] > tbody > tr").length;
    const batches = rowsInLayouts.slice(0, rowsInLayouts.findIndex(({ rows: shown }) => shown === all) + 1);
    // The first layout of the rows drawn for paper holds the first batch alone.
    expect(batches.length).toBeGreaterThan(1);
    expect(batches[0].rows).toBeLessThan(all);
    expect(batches.slice(1).every(({ afterTask }) => afterTask)).toBe(true);
    // Nothing is measured for the cut before every row is shown, and none stays hidden.
    expect(rowsInLayouts.slice(batches.length).every(({ rows: shown }) => shown >= all)).toBe(true);
    expect(document.querySelector(`[${PAPER_LATER_ATTRIBUTE}]`)).toBeNull();
    act(() => paper.restore());
    expect(document.documentElement.hasAttribute(PAPER_MEASURING_ATTRIBUTE)).toBe(false);
  });

  it("keeps a group of rows kept whole, and the rows under a cell spanning them, on one page", async () => {
    showPage();
    const paper = await lay();
    for (const id of ["groups", "spans"]) {
      const parts = partsOf(id);
      expect(parts.length).toBeGreaterThan(1);
      expect(rowKeys(parts)).toHaveLength(TEAMS * 5);
      // Each team's five rows in one part, its name with them.
      const teamsIn = parts.map((part) => new Set(rowKeys([part]).map((key) => key!.split("-")[0])));
      for (let t = 0; t < TEAMS; t++) expect(teamsIn.filter((teams) => teams.has(`${id}${t}`))).toHaveLength(1);
      for (const part of parts) expect(part.tHead?.textContent).toBe("ทีมชื่อ");
    }
    paper.restore();
  });

  it("starts a new page with a block kept whole that does not fit where it stands, and lays the grid around it out as a block", async () => {
    showPage();
    const paper = await lay();
    const kept = document.getElementById("kept")!;
    expect(kept.style.breakBefore).toBe("page");
    const stack = document.querySelector<HTMLElement>(".stack")!;
    expect(stack.style.display).toBe("flow-root");
    expect(kept.style.marginTop).toBe("24px");
    paper.restore();
  });

  it("waits for the page to settle: for the rows still being read as it starts, and for what it works out again on paper", async () => {
    // A sheet, and a list whose rows are still being read: until they are in, no table is printed.
    document.body.innerHTML =
      '<main><div data-print-sheet data-h="100"></div><div id="place"><p data-h="30">กำลังโหลด</p></div></main>';
    const row = (key: string) => `<tr data-h="40" data-key="${key}"><td data-col="0">${key}</td></tr>`;
    const keys = Array.from({ length: LIST }, (_, i) => `a${i}`);
    reads = 1;
    setTimeout(() => {
      const head = '<thead><tr data-h="30"><th data-col="0">ชื่อ</th></tr></thead>';
      document.getElementById("place")!.innerHTML = `<table id="late">${head}<tbody>${keys.map(row).join("")}</tbody></table>`;
      reads = 0;
    }, 400);
    // Laid out as it prints, the list reads again what it draws there, and draws a row more.
    const relaid = new MutationObserver(() => {
      reads = 1;
      setTimeout(() => {
        document.querySelector("#late tbody")?.insertAdjacentHTML("beforeend", row("paper"));
        reads = 0;
      }, 50);
    });
    relaid.observe(document.documentElement, { attributes: true, attributeFilter: [PAPER_ATTRIBUTE] });
    const paper = await lay();
    relaid.disconnect();
    expect(paper.fault).toBeNull();
    expect(rowKeys(partsOf("late"))).toEqual([...keys, "paper"]);
    paper.restore();
  });

  it("draws every row of a long list whose rows are read only after its rows for paper were drawn", async () => {
    function LateList() {
      const [read, setRead] = useState(false);
      useEffect(() => {
        // Drawn at once (inside act, React would draw it only once the print is over).
        const done = setTimeout(() => {
          reads = 0;
          flushSync(() => setRead(true));
        }, 300);
        return () => clearTimeout(done);
      }, []);
      return <main>{read ? <LongList /> : <p data-h="30">กำลังโหลด</p>}</main>;
    }
    reads = 1;
    render(<LateList />);
    const paper = await lay();
    expect(paper.fault).toBeNull();
    expect(rowKeys(partsOf("list"))).toEqual(Array.from({ length: LIST }, (_, i) => `a${i}`));
    paper.restore();
  });

  // A page of tables and its long list, and one of sheets alone (score cards), which is not laid
  // out on screen first.
  it.each([
    { page: "of tables", show: showPage, near: 8, every: LIST },
    { page: "of sheets alone", show: showSheets, near: 0, every: 0 },
  ])("puts a page $page back exactly as it was after the print, where it stood", async ({ show, near, every }) => {
    show();
    const main = document.querySelector("main")!;
    main.scrollTop = 300;
    const listRows = () => document.querySelectorAll("#list tbody tr").length;
    expect(listRows()).toBe(near);
    const before = document.body.innerHTML;
    const paper = await lay();
    expect(listRows()).toBe(every);
    // The print moves the page meanwhile: on paper it is not scrolled.
    main.scrollTop = 0;
    act(() => paper.restore());
    expect(document.body.innerHTML).toBe(before);
    expect(listRows()).toBe(near);
    expect(main.scrollTop).toBe(300);
    expect(document.documentElement.hasAttribute(PAPER_ATTRIBUTE)).toBe(false);
    expect(document.querySelector(`[${PAPER_CUT_ATTRIBUTE}]`)).toBeNull();
  });

  it("when a cut fails half way, prints the page as it is, says why, and puts it back as it was", async () => {
    showPage();
    const before = document.body.innerHTML;
    const after = Element.prototype.after;
    let calls = 0;
    vi.spyOn(Element.prototype, "after").mockImplementation(function (this: Element, ...nodes) {
      if (++calls === 2) throw new Error("no room for the part");
      after.apply(this, nodes);
    });
    const paper = await lay();
    expect(paper.fault).toBe("the page could not be laid out for paper: no room for the part");
    // Nothing of the cuts is left: the tables print as they are, every row drawn.
    expect(document.querySelectorAll("table")).toHaveLength(4);
    expect(document.querySelector(`[${PAPER_PARTED_ATTRIBUTE}]`)).toBeNull();
    expect(document.getElementById("kept")!.style.breakBefore).toBe("");
    expect(document.querySelector<HTMLElement>(".stack")!.style.display).toBe("");
    expect(document.querySelector(`[${PAPER_CUT_ATTRIBUTE}]`)).toBeNull();
    // The engine keeps the rows whole itself: their blocks stretch to them again.
    expect(document.documentElement.hasAttribute(PAPER_MEASURING_ATTRIBUTE)).toBe(false);
    act(() => paper.restore());
    expect(document.body.innerHTML).toBe(before);
  });
});

describe("a page laid out for paper, where its pages begin", () => {
  const rows = (n: number, key: string, extra = "") =>
    Array.from({ length: n }, (_, i) => `<tr data-h="40" ${extra} data-key="${key}${i}"><td data-col="0">${key}${i}</td></tr>`).join("");
  const table = (id: string, n: number, extra = "") =>
    `<table id="${id}"><thead><tr data-h="30"><th data-col="0">ชื่อ</th></tr></thead><tbody>${rows(n, id, extra)}</tbody></table>`;
  /** The top of the element, and the bottom of the first part of table `id`. */
  const top = (selector: string) => document.querySelector(selector)!.getBoundingClientRect().top;
  const firstPartBottom = (id: string) => partsOf(id)[0].getBoundingClientRect().bottom;
  const show = (html: string) => {
    const style = document.head.appendChild(document.createElement("style"));
    // With the rule by which the engine keeps nothing inside a table whole once the tables are cut.
    style.textContent =
      "* { margin: 0 } .whole { break-inside: avoid } .new-page { break-before: page } .flex { display: flex } " +
      "table[data-paper-cut], table[data-paper-cut] * { break-inside: auto !important }";
    document.body.innerHTML = `<main>${html}</main>`;
  };

  // A team's rows under its name, a cell spanning them whose text is `content` px tall; where a
  // cut leaves the team fewer rows than that in a part, its rows there are taller than in the table.
  const team = (n: number, content: number) =>
    `<tbody>${Array.from(
      { length: n },
      (_, i) =>
        `<tr data-h="20" data-key="t${i}">${i === 0 ? `<td data-col="0" rowspan="${n}" data-content-h="${content}">ทีม</td>` : ""}<td data-col="1">t${i}</td></tr>`,
    ).join("")}</tbody>`;
  const groups = (n: number) => Array.from({ length: n }, (_, g) => `<tbody class="whole">${rows(5, `g${g}-`)}</tbody>`).join("");
  it.each([
    { where: "carried onto the next page, rows after it", above: 0, body: team(60, 400) + `<tbody>${rows(40, "r")}</tbody>` },
    { where: "carried onto the next page, row groups kept whole after it", above: 0, body: team(60, 400) + groups(8) },
    { where: "cut off at the foot of the page the table starts on", above: ROOM - 230, body: team(60, 400) },
  ])("cuts a part again that turns out taller than its room once laid out: a team's name $where", async ({ above, body }) => {
    const keys = (html: string) => [...html.matchAll(/data-key="([^"]+)"/g)].map((match) => match[1]);
    const head = '<thead><tr data-h="30"><th data-col="0">ทีม</th><th data-col="1">ชื่อ</th></tr></thead>';
    show(`<div data-h="${above}"></div><table id="tall">${head}${body}</table>`);
    const paper = await lay({ printing: false });
    // Those read back are left to the print too: on screen, the table as it was.
    expect(partsOf("tall").filter((part) => part.getClientRects().length > 0)).toEqual([]);
    startPrinting();
    const parts = partsOf("tall");
    expect(rowKeys(parts)).toEqual(keys(body));
    // Each part within its page: one that starts a page fits a page, the first one otherwise the page it starts on.
    for (const part of parts) {
      const box = part.getBoundingClientRect();
      expect(box.bottom - (part.style.breakBefore === "page" ? box.top : 0)).toBeLessThanOrEqual(ROOM);
    }
    // Every row group kept whole is in one part.
    for (let g = 0; g < 8; g++) expect(parts.filter((part) => rowKeys([part]).some((key) => key?.startsWith(`g${g}-`))).length).toBeLessThanOrEqual(1);
    // A part that goes on with the team starts with the team's name, over the team's rows there.
    for (const part of parts) {
      const members = rowKeys([part]).filter((key) => /^t\d+$/.test(key ?? ""));
      if (members.length === 0 || members[0] === "t0") continue;
      const first = part.tBodies[0].rows[0].cells[0];
      expect([first.textContent, first.rowSpan]).toEqual(["ทีม", members.length]);
    }
    paper.restore();
  });

  it("leaves room at the foot of each page for what the print lays out apart", async () => {
    // The general print page is A4 with 12 mm margins: 273 mm, 1,031.8 px at 96 px an inch. Rows
    // of 40 px under a head of 30 px: 25 would fill 1,030 px, up to the foot; with the room kept
    // there (the padding and rule of a row that the print carries over, about 19 px) 24 do.
    show(table("foot", 60));
    const paper = await lay();
    expect(partsOf("foot").map((part) => rowKeys([part]).length)).toEqual([24, 24, 12]);
    paper.restore();
  });

  it("begins the page where a forced page break stands before a table it cuts", async () => {
    show(`<div data-h="${ROOM - 300}"></div><div class="new-page" data-h="20"></div>${table("forced", 60)}`);
    const paper = await lay();
    // The first part fills the page that the break begins, not what is left of the page before.
    const fromBreak = firstPartBottom("forced") - top(".new-page");
    expect(fromBreak).toBeLessThanOrEqual(ROOM);
    expect(fromBreak).toBeGreaterThan(ROOM - 40);
    paper.restore();
  });

  it("takes the heading just above a table along to the page the table starts on", async () => {
    // Below the heading, the table's head fits the page and its first row does not.
    const heading = '<h2 data-h="30">นักกีฬาที่ลง ทีม</h2>';
    show(`<div data-h="${ROOM - 30 - 50}"></div><section>${heading}<div>${table("moved", 30)}</div></section>`);
    const paper = await lay();
    const moved = document.querySelector<HTMLElement>("h2")!;
    expect(moved.style.breakBefore).toBe("page");
    expect(partsOf("moved")[0].style.breakBefore).toBe("");
    expect(firstPartBottom("moved") - top("h2")).toBeLessThanOrEqual(ROOM);
    paper.restore();
    expect(moved.getAttribute("style")).toBeNull();
  });

  it.each([
    { where: "in the lower half of a page starts the next", filler: 0.6, moved: true },
    { where: "in the upper half of a page starts there", filler: 0.3, moved: false },
  ])("a block kept whole and taller than a page that begins $where", async ({ filler, moved }) => {
    show(`<div data-h="${Math.round(filler * PAGE)}"></div><section class="whole"><h2 data-h="30">Gate in One</h2>${table("kept", 40)}</section>`);
    const paper = await lay();
    expect(document.querySelector<HTMLElement>("section")!.style.breakBefore).toBe(moved ? "page" : "");
    const start = moved ? top("section") : 0;
    expect(firstPartBottom("kept") - start).toBeLessThanOrEqual(ROOM);
    paper.restore();
  });

  it("leaves as they are a flex container that places its children beside each other, and one that holds text", async () => {
    show(
      `<div id="beside" class="flex"><div data-h="50"></div><div data-beside>${table("right", 40)}</div></div>` +
        `<div id="text" class="flex">หมายเหตุ<div>${table("after", 40)}</div></div>` +
        `<div id="stacked" class="flex"><div data-h="50"></div><div>${table("below", 40)}</div></div>`,
    );
    const paper = await lay();
    const display = (id: string) => document.getElementById(id)!.style.display;
    expect([display("beside"), display("text"), display("stacked")]).toEqual(["", "", "flow-root"]);
    paper.restore();
  });
});
