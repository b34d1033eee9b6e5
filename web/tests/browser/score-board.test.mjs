// The score board's grid of a thousand athletes against the test host at 1366 x 768, the
// smallest screen it is used on: a stroke typed and not yet committed is stored however the page
// is left, and stays in its cell while its line is scrolled far away; the keys reach lines that
// were not drawn before, across the band between the sexes; the grid comes back to gate A1 when
// the filter, the type or the day changes, and the tabs go on counting every athlete; the course
// headings and the gate numbers stay in sight while the gates and the lines scroll; a typed 0
// does not look saved; Escape keeps what was typed.
// A screenshot of the scrolled grid is kept in build/test-artefacts/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../../build/test-artefacts");
mkdirSync(artefacts, { recursive: true });

const DAYS = ["2026-05-02", "2026-05-03"];
const SMALL_SCREEN = { width: 1366, height: 768 };
const EARLIER_MEN = 970;
const MEN = EARLIER_MEN + 24;

let session;
let tournamentId;
let athletes;

before(async () => {
  session = await openSession();
  ({ id: tournamentId } = await session.invoke("create_tournament", {
    name: "ชิงถ้วยจอเล็ก",
    eventDate: DAYS[0],
    venue: null,
    format: "open",
  }));
  for (const matchDate of DAYS) await session.invoke("create_match_date", { tournamentId, matchDate });
  // A thousand athletes in individual play: 970 men registered first, then 24 men and 6 women;
  // the first four of those men also play in the team type. The newest come first on the board.
  const entries = [
    ...Array.from({ length: EARLIER_MEN }, (_, i) => ({
      name: `ชายก่อน ${String(i + 1).padStart(3, "0")}`,
      age: 30,
      sex: "male",
      province: "ระยอง",
      matchType: "บุคคล",
    })),
    ...Array.from({ length: 30 }, (_, i) => ({
      name: `${i < 24 ? "ชาย" : "หญิง"} ${String(i + 1).padStart(2, "0")}`,
      age: 30,
      sex: i < 24 ? "male" : "female",
      province: "ระยอง",
      matchType: i < 4 ? "บุคคล, ทีม" : "บุคคล",
    })),
  ];
  await session.invoke("import_athletes", { tournamentId, athletes: entries });
  athletes = Object.fromEntries((await session.invoke("get_athletes", { tournamentId })).map((a) => [a.name, a.id]));
});
after(async () => {
  await session?.close();
});

const cell = (page, name, column) => page.getByRole("textbox", { name: `${name} ${column}`, exact: true });

/** The score board on its first day and type, the men shown, as a test before may have left it. */
async function openBoard() {
  const page = await session.newPage("/");
  await page.setViewportSize(SMALL_SCREEN);
  await page.evaluate(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith("scoreboard:")) localStorage.removeItem(key);
  });
  await session.selectTournament(page, tournamentId, "/score-board");
  await cell(page, "ชาย 01", "A-1").waitFor();
  return page;
}

/** The stored strokes of an athlete's individual card on a day, as "A3=5". */
async function stored(name, day = DAYS[0]) {
  const cards = await session.invoke("get_match_results", { tournamentId });
  const card = cards.find((c) => c.athleteId === athletes[name] && c.event === "" && c.matchDate === day);
  return card ? card.gates.map((g) => `${g.course}${g.gateNumber}=${g.strokes}`).sort() : [];
}

/** Waits until the host holds the strokes (a save sent as the page went settles on its own). */
async function storedSoon(name, expected) {
  for (const end = performance.now() + 10_000; performance.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    if ((await stored(name)).includes(expected)) return;
  }
  assert.fail(`${expected} of ${name} was not stored: ${await stored(name)}`);
}

test("a stroke typed and not committed is stored however the page is left", async () => {
  const page = await openBoard();
  const typeInto = async (name) => {
    await cell(page, name, "A-3").click();
    await page.keyboard.type("5");
  };
  await typeInto("ชาย 02");
  await page.reload();
  await storedSoon("ชาย 02", "A3=5");

  // The router leaves the page through the history without the focus leaving the cell first.
  await page.locator("aside nav a", { hasText: "แดชบอร์ด" }).click();
  await page.locator("aside nav a", { hasText: "กระดานคะแนน" }).click();
  await typeInto("ชาย 03");
  await page.evaluate(() => history.back());
  await storedSoon("ชาย 03", "A3=5");

  await page.evaluate(() => history.forward());
  await typeInto("ชาย 04");
  await page.close();
  await storedSoon("ชาย 04", "A3=5");
});

/** The first-line cell A-1 is in sight: nothing covers its middle. */
async function firstGateInSight(page) {
  const input = page.locator("input[data-score-cell]").first();
  return input.evaluate((element) => {
    const box = element.getBoundingClientRect();
    return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === element;
  });
}

test("changing the filter, the type or the day brings the grid back to gate A1", async () => {
  const page = await openBoard();
  const scroller = page.locator("[data-grid-scroller]");
  const changes = [
    ["the filter", () => page.getByRole("combobox", { name: "เพศ" }).selectOption("female")],
    ["the type", () => page.getByRole("button", { name: /^ทีม/ }).click()],
    ["the day", () => page.getByRole("combobox", { name: "วันแข่ง", exact: true }).selectOption(DAYS[1])],
  ];
  for (const [change, act] of changes) {
    // Into course B with the arrows, and down a few lines: the grid scrolls both ways.
    await page.locator("input[data-score-cell]").first().click();
    for (let i = 0; i < 22; i++) await page.keyboard.press("ArrowRight");
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => document.querySelector("[data-grid-scroller]").scrollLeft > 0);
    assert.equal(await firstGateInSight(page), false, `A1 is out of sight before ${change}`);
    await act();
    await page.waitForFunction(() => {
      const element = document.querySelector("[data-grid-scroller]");
      return element.scrollLeft === 0 && element.scrollTop === 0;
    });
    assert.equal(await firstGateInSight(page), true, `A1 is in sight after ${change}`);
    assert.deepEqual(await scroller.evaluate((element) => [element.scrollLeft, element.scrollTop]), [0, 0]);
    // The tabs count every athlete of their type, whatever is shown.
    const badges = await page.locator("button[aria-pressed]").evaluateAll((tabs) => tabs.map((tab) => tab.textContent));
    assert.deepEqual(badges, ["บุคคล1000 คน", "ทีม4 คน", "คู่ผสม0 คน"], `the tabs after ${change}`);
  }
  await page.close();
});

test("the course headings and the gate numbers stay in sight while the gates and the lines scroll", async () => {
  const page = await openBoard();
  // What is drawn at the middle of an element: the element itself, or what covers it.
  const seen = (locator) =>
    locator.evaluate((element) => {
      const box = element.getBoundingClientRect();
      const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return top === element || element.contains(top);
    });
  const heading = (course) => page.getByText(`คอร์ส ${course}`, { exact: true });
  const gateNumber = (n) => page.locator("[data-grid-gates] [role=columnheader]").filter({ hasText: new RegExp(`^${n}$`) });

  // From A-1 of the first line to B-12 of the twenty-first: the gates of course A that are
  // left in sight are A8 to A12.
  await page.locator("input[data-score-cell]").first().click();
  for (let i = 0; i < 23; i++) await page.keyboard.press("ArrowRight");
  for (let i = 0; i < 20; i++) await page.keyboard.press("ArrowDown");
  // The twenty-first row follows the two header rows.
  const focused = await page.evaluate(() => {
    const input = document.activeElement;
    return [input.dataset.column, input.closest("[role=row]").getAttribute("aria-rowindex")];
  });
  assert.deepEqual(focused, ["B-12", "23"]);
  assert.equal(await seen(page.locator("input:focus")), true, "the focused cell is in sight, not under the header");
  assert.equal(await seen(heading("A")), true, "the heading of course A over A8 to A12");
  assert.equal(await seen(heading("B")), true, "the heading of course B");
  assert.equal(await seen(gateNumber(12).last()), true, "the number of gate B12");
  assert.equal(await seen(gateNumber(8).first()), true, "the number of gate A8");
  assert.equal(await seen(page.getByText("ชื่อ", { exact: true })), true, "the names heading");
  assert.equal(await seen(page.getByText("รวม", { exact: true })), true, "the totals heading");
  await page.screenshot({ path: join(artefacts, "score-board-scrolled.png") });

  // Back to A-1 of that line: it stands clear of the names.
  for (let i = 0; i < 23; i++) await page.keyboard.press("ArrowLeft");
  assert.equal(await seen(page.locator("input:focus")), true, "the focused cell A1 is clear of the names");

  // The team type has a column of team names before the gates: at the start only B1 to B3 are
  // in sight, under their heading.
  await page.getByRole("button", { name: /^ทีม/ }).click();
  await page.locator("input[data-score-cell]").first().waitFor();
  assert.equal(await seen(heading("B")), true, "the heading of course B over B1 to B3");
  await page.close();
});

test("a typed 0 is marked as not saved and is not sent", async () => {
  const page = await openBoard();
  const sent = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/invoke/set_gate_score")) sent.push(JSON.parse(request.postData()).gateNumber);
  });
  await cell(page, "ชาย 05", "A-1").click();
  await page.keyboard.type("0");
  await page.keyboard.press("Enter");
  assert.equal(await cell(page, "ชาย 05", "A-1").getAttribute("data-unsaved"), "failed");
  assert.equal(await cell(page, "ชาย 05", "A-1").inputValue(), "0");
  // The next cell's save goes out after anything the 0 would have sent, in request order.
  await page.keyboard.type("4");
  await page.keyboard.press("Enter");
  await page.getByText(/^✓ บันทึกแล้ว /).waitFor();
  assert.deepEqual(sent, [2]);
  assert.deepEqual(await stored("ชาย 05"), ["A2=4"]);
  assert.equal(await cell(page, "ชาย 05", "A-1").getAttribute("data-unsaved"), "failed");
  await page.close();
});

test("Escape leaves a typed stroke in its cell", async () => {
  const page = await openBoard();
  await cell(page, "ชาย 06", "A-1").click();
  await page.keyboard.type("6");
  await page.keyboard.press("Escape");
  assert.equal(await cell(page, "ชาย 06", "A-1").inputValue(), "6");
  await page.keyboard.press("Enter");
  await storedSoon("ชาย 06", "A1=6");
  await page.close();
});

/** The focused cell: its row's name, its column and its row's place in the grid. */
const focusedCell = (page) =>
  page.evaluate(() => {
    const input = document.activeElement;
    const row = input?.closest("[role=row]");
    return [row?.getAttribute("aria-label"), input?.dataset.column, Number(row?.getAttribute("aria-rowindex"))];
  });

/** Nothing covers the middle of the focused cell. */
const focusedInSight = (page) =>
  page.evaluate(() => {
    const input = document.activeElement;
    const box = input.getBoundingClientRect();
    return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === input;
  });

/** Scrolls the grid to its last line and waits until the line of `name` is drawn. */
async function scrollToEnd(page, name) {
  await page.locator("[data-grid-scroller]").evaluate((element) => (element.scrollTop = element.scrollHeight));
  await cell(page, name, "A-1").waitFor();
}

test("the keys reach lines not drawn before, across the band, and a typed stroke stays while its line is scrolled away", async () => {
  const page = await openBoard();
  assert.equal(await page.locator("[data-grid-gates]").getAttribute("aria-rowcount"), String(2 + MEN));

  // Down sixty lines from the first, far past the lines drawn at the start; each in sight.
  await page.locator("input[data-score-cell]").first().click();
  for (let i = 0; i < 60; i++) await page.keyboard.press("ArrowDown");
  const sixtyFirst = `ชายก่อน ${String(EARLIER_MEN - 36).padStart(3, "0")}`;
  assert.deepEqual(await focusedCell(page), [sixtyFirst, "A-1", 63]);
  assert.equal(await focusedInSight(page), true);

  // A stroke typed there and not committed stays in its cell while the grid shows its end.
  await page.keyboard.type("7");
  await scrollToEnd(page, "ชายก่อน 001");
  assert.deepEqual(await focusedCell(page), [sixtyFirst, "A-1", 63]);
  assert.equal(await page.evaluate(() => document.activeElement.value), "7");

  // The last line: a click commits the 7; Tab and Shift+Tab cross lines; Enter in the very
  // last cell of the grid commits it.
  await cell(page, "ชายก่อน 002", "B-12").click();
  await storedSoon(sixtyFirst, "A1=7");
  await page.keyboard.press("Tab");
  assert.deepEqual(await focusedCell(page), ["ชายก่อน 001", "A-1", MEN + 2]);
  await page.keyboard.press("Shift+Tab");
  assert.deepEqual(await focusedCell(page), ["ชายก่อน 002", "B-12", MEN + 1]);
  await cell(page, "ชายก่อน 001", "B-12").click();
  await page.keyboard.type("4");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.scoreCell), undefined);
  await storedSoon("ชายก่อน 001", "B12=4");

  // Everyone: the women follow the men after their band, a thousand lines down.
  await page.getByRole("combobox", { name: "เพศ" }).selectOption("all");
  await scrollToEnd(page, "หญิง 25");
  await cell(page, "ชายก่อน 001", "B-12").click();
  await page.keyboard.press("Tab");
  assert.deepEqual(await focusedCell(page), ["หญิง 30", "A-1", MEN + 3]);
  await page.keyboard.press("ArrowUp");
  assert.deepEqual(await focusedCell(page), ["ชายก่อน 001", "A-1", MEN + 2]);
  await page.keyboard.press("ArrowRight");
  for (let i = 0; i < 2; i++) await page.keyboard.press("ArrowDown");
  assert.deepEqual(await focusedCell(page), ["หญิง 29", "A-2", MEN + 4]);
  assert.equal(await focusedInSight(page), true);
  await page.close();
});

test("End and Home pressed in the page show the grid's last line and its first", async () => {
  const page = await openBoard();
  // The page has the focus, as when it opens.
  await page.locator("main").focus();
  const inSight = (name) =>
    cell(page, name, "A-1").evaluate((input) => {
      const box = input.getBoundingClientRect();
      return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === input;
    });
  await page.keyboard.press("End");
  await cell(page, "ชายก่อน 001", "A-1").waitFor();
  assert.equal(await inSight("ชายก่อน 001"), true);
  // The newest man comes first.
  await page.keyboard.press("Home");
  await cell(page, "ชาย 24", "A-1").waitFor();
  assert.equal(await inSight("ชาย 24"), true);
  await page.close();
});

test("the printed board holds every line, and the screen goes back to the lines near it", async () => {
  const page = await openBoard();
  // Counted as the page prints: after the board's own preparation for it.
  await page.evaluate(() => {
    window.addEventListener("beforeprint", () => (window.printedLines = document.querySelectorAll("[data-score-line]").length));
  });
  await page.pdf();
  assert.equal(await page.evaluate(() => window.printedLines), MEN);
  await page.waitForFunction(() => document.querySelectorAll("[data-score-line]").length < 100);
  await page.close();
});
