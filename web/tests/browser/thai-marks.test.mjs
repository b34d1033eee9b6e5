// Thai marks stacked above an upper vowel (ั้ ี่ ิ์) reach above the line box of their text. On the
// ranking display, the score board, the tournament bar and a date box's calendar, no element may
// cut them off: for every element that clips its text, the pixels of its area as built equal the
// pixels with its vertical clipping turned off. A text too long for its place still ends in an ellipsis. Screenshots are
// kept in build/test-artefacts/thai-marks-*.png.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import { after, before, test } from "node:test";
import { clippedInk } from "./clipped-ink.mjs";
import { openSession } from "./harness.mjs";
import { MARKS_DAY, MARKS_LONG_NAME, MARKS_NAMES, MARKS_TEAM, MARKS_TITLE, SINGLE, TEAM, seedMarksTournament } from "./marks-fixture.mjs";

const artefacts = resolve(import.meta.dirname, "../../../build/test-artefacts");
mkdirSync(artefacts, { recursive: true });

const SMALL = { width: 1366, height: 768 };
const FULL_HD = { width: 1920, height: 1080 };

let session;
let tournamentId;

before(async () => {
  session = await openSession();
  tournamentId = await seedMarksTournament(session.invoke);
});
after(async () => {
  await session?.close();
});

/** `clipping`: whether the page has elements that clip vertically (the score board and the bar have none). */
async function assertNoInkCut(page, name, clipping = true) {
  await page.evaluate(() => document.fonts.ready);
  const { regions, cut } = await clippedInk(page, artefacts, `thai-marks-${name}`);
  if (clipping) assert.ok(regions.length > 0, `${name}: no clipping element found`);
  assert.deepEqual(
    cut.map((region) => `${region.text} (${region.pixels} px)`),
    [],
    `${name}: ink cut off; compare thai-marks-${name}.png with thai-marks-${name}-unclipped.png`,
  );
}

/** A display window's page with its motion stopped where it stands, as a frame of it. */
async function openDisplay(size, event, divisions) {
  const page = await session.context.newPage();
  await page.setViewportSize(size);
  await page.emulateMedia({ reducedMotion: "reduce" });
  await page.clock.install();
  const query = new URLSearchParams({ view: "ranking-display", tournament: tournamentId, date: MARKS_DAY, divisions, event });
  await page.goto(`${session.host.url}/index.html?${query}`);
  await page.getByRole("heading", { name: MARKS_TITLE }).waitFor();
  await page.getByText(/^อัปเดต /).waitFor();
  await page.clock.pauseAt(Date.now() + 1000);
  return page;
}

test("the display cuts off no mark at 1366 and 1920 wide, individual, compact and team, and keeps its ellipsis", async () => {
  for (const [name, size, event, divisions] of [
    ["display-1920", FULL_HD, SINGLE, "all"],
    ["display-1366", SMALL, SINGLE, "all"],
    ["display-compact-1366", SMALL, SINGLE, "all,o55"],
    ["display-team-1920", FULL_HD, TEAM, "all"],
  ]) {
    const page = await openDisplay(size, event, divisions);
    for (const text of event === TEAM ? [MARKS_TEAM] : MARKS_NAMES) await page.getByText(text, { exact: true }).first().waitFor();
    if (name === "display-1366") {
      // The long name is cut at the side with an ellipsis: its pixels change without one.
      const long = page.getByText(MARKS_LONG_NAME, { exact: true }).first();
      const withEllipsis = await long.screenshot();
      await long.evaluate((element) => element.style.setProperty("text-overflow", "clip"));
      assert.ok(!withEllipsis.equals(await long.screenshot()), "the long name ends in no ellipsis");
      await long.evaluate((element) => element.style.removeProperty("text-overflow"));
    }
    await assertNoInkCut(page, name);
    await page.close();
  }
});

test("the score board's names and team notes, the tournament bar's list and a calendar cut off no mark", async () => {
  const page = await session.newPage("/");
  await page.setViewportSize(SMALL);
  await session.selectTournament(page, tournamentId, "/score-board");
  await page.getByRole("textbox", { name: `${MARKS_NAMES[0]} A-1`, exact: true }).waitFor();
  await assertNoInkCut(page, "score-board", false);

  await page.reload();
  await page.getByRole("button", { name: new RegExp(`^${TEAM}`) }).click();
  await page.getByText(MARKS_TEAM, { exact: true }).first().waitFor();
  await assertNoInkCut(page, "score-board-team", false);

  await page.reload();
  await page.getByRole("button", { name: "จัดการ", exact: true }).click();
  await page.getByText("จัดการทัวร์นาเมนต์").waitFor();
  await assertNoInkCut(page, "tournament-bar", false);

  // The calendar of a date box on February (กุมภาพันธ์), its caption and weekdays.
  const popover = page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" });
  await popover.getByRole("textbox", { name: "วันที่แข่ง", exact: true }).fill("1/2/2568");
  await popover.getByRole("button", { name: "เลือกวันที่จากปฏิทิน" }).click();
  await page.getByRole("grid", { name: "กุมภาพันธ์ 2568" }).waitFor();
  await assertNoInkCut(page, "date-calendar", false);
  await page.close();
});
