// The score board, the ranking page and a ranking display against the test host: a row of
// strokes typed with the keyboard alone and kept across a reload, an emptied cell deleting its
// gate, a match day added from the new-date box, a tie decided at a gate and a 1-1-3 team ranking,
// a display opened by its address that shows a score saved on the score board at its next
// refresh, its moving rows and sponsors, and the display's font-scale keys. Screenshots at
// 1920 x 1080 are kept in build/test-artefacts/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";
import { course } from "./score-fixture.mjs";

const artefacts = resolve(import.meta.dirname, "../../../build/test-artefacts");
mkdirSync(artefacts, { recursive: true });

const DAY = "2026-02-14";
const SINGLE = "บุคคล";
const TEAM = "ทีม";
const FULL_HD = { width: 1920, height: 1080 };

let session;
let tournamentId;
const ids = {};

async function addAthlete(name, sex, matchType, age = 40) {
  const athlete = await session.invoke("add_athlete", {
    tournamentId,
    name,
    age,
    sex,
    address: null,
    province: "ชลบุรี",
    phone: null,
    idCard: null,
    matchType,
    medicalCondition: "ไม่มี",
  });
  ids[name] = athlete.id;
  return athlete.id;
}

async function saveCard(athleteId, event, gates) {
  await session.invoke("save_match_result", { tournamentId, athleteId, matchDate: DAY, event, teamId: null, gates });
}

before(async () => {
  session = await openSession();
  const tournament = await session.invoke("create_tournament", {
    name: "ชิงแชมป์ชายหาด",
    eventDate: DAY,
    venue: "สนามริมทะเล",
    format: "open",
  });
  tournamentId = tournament.id;
  await session.invoke("create_match_date", { tournamentId, matchDate: DAY });

  // Two men with the same total, separated at gate 12 of course B (course B is played second).
  await saveCard(await addAthlete("สมชาย ตีแม่น", "male", SINGLE), "", [...course("A", { 3: 1, 5: 5 }), ...course("B", { 12: 3, 11: 5 })]);
  await saveCard(await addAthlete("สมศักดิ์ ตีไกล", "male", SINGLE), "", [...course("A", { 1: 2 }), ...course("B", { 12: 5, 11: 3 })]);
  // Three teams of four: the first two equal at every gate of every member, the third behind.
  for (const [team, extra] of [["ทีมทะเล", 0], ["ทีมภูเขา", 0], ["ทีมป่า", 1]]) {
    const members = [];
    for (let m = 1; m <= 4; m++) {
      const id = await addAthlete(`${team} คนที่ ${m}`, m % 2 ? "male" : "female", TEAM);
      members.push(id);
      await saveCard(id, TEAM, [...course("A"), ...course("B", { 1: 4 + extra })]);
    }
    await session.invoke("save_team", { tournamentId, id: null, name: team, matchType: TEAM, athleteIds: members });
  }
  // The score board's athletes, without cards; the newest comes first: กมล, then ขจร.
  await addAthlete("ขจร ใจเย็น", "male", SINGLE);
  await addAthlete("กมล พิมพ์ดี", "male", SINGLE);
});
after(async () => {
  await session?.close();
});

const cell = (page, name, column) => page.getByRole("textbox", { name: `${name} ${column}`, exact: true });

async function storedGates(name) {
  const cards = await session.invoke("get_match_results", { tournamentId });
  const card = cards.find((c) => c.athleteId === ids[name] && c.event === "");
  return card ? card.gates.map((g) => `${g.course}${g.gateNumber}=${g.strokes}`).sort() : [];
}

test("a row typed with the keyboard alone is kept with its totals, and an emptied cell deletes its gate", async () => {
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/score-board");
  await page.getByRole("heading", { name: "กระดานคะแนน" }).waitFor();

  // A row of 24 gates: 4s, a 1 at A3, a 5 at B12; Enter and ArrowRight both commit and move on.
  const strokes = Array.from({ length: 24 }, (_, i) => (i === 2 ? 1 : i === 23 ? 5 : 4));
  await cell(page, "กมล พิมพ์ดี", "A-1").click();
  for (const [i, value] of strokes.entries()) {
    await page.keyboard.type(String(value));
    await page.keyboard.press(i % 2 ? "ArrowRight" : "Enter");
  }
  // The last cell ran on into the next row; ArrowDown and ArrowUp keep the column.
  await page.keyboard.press("ArrowUp");
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.column), "A-1");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.type("x7");
  await page.keyboard.press("Enter");
  assert.equal(await cell(page, "ขจร ใจเย็น", "A-1").inputValue(), "7");
  await page.getByText(/^✓ บันทึกแล้ว /).waitFor();
  assert.equal(await cell(page, "กมล พิมพ์ดี", "A-3").getAttribute("data-gio"), "true");

  await page.reload();
  await cell(page, "กมล พิมพ์ดี", "B-12").waitFor();
  const values = [];
  for (const letter of ["A", "B"]) for (let g = 1; g <= 12; g++) values.push(Number(await cell(page, "กมล พิมพ์ดี", `${letter}-${g}`).inputValue()));
  assert.deepEqual(values, strokes);
  const courseSums = () => cell(page, "กมล พิมพ์ดี", "A-1").evaluate((input) => [...input.closest("[data-score-line]").children].slice(-2).map((c) => c.textContent));
  const total = page.locator(`[data-row-total="${ids["กมล พิมพ์ดี"]}"]`);
  assert.deepEqual(await courseSums(), ["45", "49"]);
  assert.equal(await total.innerText(), "94");
  assert.equal(await cell(page, "กมล พิมพ์ดี", "A-3").getAttribute("title"), "Gate in One");
  assert.equal((await storedGates("กมล พิมพ์ดี")).length, 24);

  // Emptying a cell deletes its gate; the total drops and the row shows its fill count.
  await cell(page, "กมล พิมพ์ดี", "B-12").click();
  await page.keyboard.press("Backspace");
  assert.equal(await cell(page, "กมล พิมพ์ดี", "B-12").inputValue(), "");
  await page.keyboard.press("Enter");
  await total.getByText("23/24").waitFor();
  assert.deepEqual((await total.innerText()).split("\n"), ["89", "23/24"]);
  assert.deepEqual(await courseSums(), ["45", "44"]);
  assert.ok(!(await storedGates("กมล พิมพ์ดี")).includes("B12=5"));

  await page.setViewportSize(FULL_HD);
  await page.screenshot({ path: join(artefacts, "score-board.png") });
  await page.close();
});

test("the ranking page shows a tie decided at a gate with its note and teams ranked 1, 1, 3", async () => {
  const page = await session.newPage("/");
  await page.setViewportSize(FULL_HD);
  await session.selectTournament(page, tournamentId, "/ranking");
  await page.getByRole("heading", { name: `อันดับ OPEN ชาย — ${DAY}` }).waitFor();
  const names = page.locator("main table tbody tr td:nth-child(2)");
  await names.first().waitFor();
  const texts = (await names.allInnerTexts()).map((t) => t.replace(/\s+/g, " ").trim());
  assert.deepEqual(texts.slice(0, 2), [
    "สมชาย ตีแม่น ⛳ Gate in One A3 คะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12",
    "สมศักดิ์ ตีไกล คะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12",
  ]);
  // The men of the teams have no individual card: absent, after the ranked rows.
  await page.getByText("· ไม่มาแข่งขัน 6 คน (อยู่ท้ายตาราง)").waitFor();
  await page.screenshot({ path: join(artefacts, "ranking-individual.png") });

  await page.getByRole("button", { name: TEAM, exact: true }).click();
  await page.getByRole("heading", { name: `อันดับ${TEAM} — ${DAY}` }).waitFor();
  const ranks = await page.locator("main table tbody tr:first-child td:first-child").allInnerTexts();
  assert.deepEqual(
    ranks.map((t) => t.replace(/\s+/g, " ").trim()),
    ["1 เสมอ", "1 เสมอ", "3"],
  );
  const teams = await page.locator("main table tbody tr:first-child td:nth-child(2) div:first-child").allInnerTexts();
  assert.deepEqual(teams, ["ทีมทะเล", "ทีมภูเขา", "ทีมป่า"]);
  await page.getByText("รวม 4 คนที่น้อยที่สุด").first().waitFor();
  await page.screenshot({ path: join(artefacts, "ranking-page.png") });
  await page.close();
});

test("a display opened by its address shows a score saved on the score board at its next refresh", async () => {
  await session.invoke("save_sponsors", {
    tournamentId,
    sponsors: [
      { name: "ร้านห้าพัน", amount: 5000 },
      { name: "ผู้ใจบุญ", amount: 0 },
      { name: "บริษัทสองหมื่น", amount: 20000 },
    ],
  });
  const board = await session.newPage("/");
  await session.selectTournament(board, tournamentId, "/score-board");
  const display = await session.context.newPage();
  await display.setViewportSize(FULL_HD);
  // The display's timers and animation frames run on a clock the test drives, stopped from its
  // first load on.
  await display.clock.install();
  await display.clock.pauseAt(Date.now() + 100);
  await display.goto(`${session.host.url}/index.html?view=ranking-display&tournament=${tournamentId}&event=${encodeURIComponent(SINGLE)}`);
  await display.getByRole("heading", { name: "ชิงแชมป์ชายหาด" }).waitFor();
  await display.getByText(/^อัปเดต \d\d:\d\d:\d\d$/).waitFor();

  // A one-stroke gate saved on the score board reaches the display at its next load, 5 s on.
  await cell(board, "ขจร ใจเย็น", "A-2").click();
  await board.keyboard.type("1");
  await board.keyboard.press("Enter");
  await board.getByText(/^✓ บันทึกแล้ว /).waitFor();
  await display.clock.runFor(4900);
  assert.equal(await display.getByText("⛳ Gate in One A2").count(), 0, "the display loaded before its 5 s");
  await display.clock.runFor(100);
  await display.getByText("⛳ Gate in One A2").waitFor();
  await display.screenshot({ path: join(artefacts, "ranking-display.png") });

  // The sponsors run along the bottom, the largest amount first, the one without an amount last.
  const ticker = (await display.locator("footer").innerText()).replace(/\s+/g, " ");
  assert.match(ticker, /^ขอบคุณผู้สนับสนุน 1\. บริษัทสองหมื่น 20,000 บาท ✦ 2\. ร้านห้าพัน 5,000 บาท ✦ 3\. ผู้ใจบุญ ✦/);

  // Moving parts: how far along their loop they stand, in pixels.
  const position = (selector, axis, loop) =>
    display.evaluate(
      ([selector, axis, loop]) => {
        const element = document.querySelector(selector);
        const [, x, y] = /translate3d\((-?[\d.]+)px, (-?[\d.]+)px/.exec(element.style.transform) ?? [0, 0, 0];
        return { at: -Number(axis === "x" ? x : y), loop: element.querySelector(loop).getBoundingClientRect()[axis === "x" ? "width" : "height"] };
      },
      [selector, axis, loop],
    );
  const travel = (before, after) => (after.at - before.at + after.loop) % after.loop;

  // Rows that no longer fit run upwards, 40 px a second, in an endless loop drawn twice with the
  // gold band between; the sponsor strip always runs left, 80 px a second. A browser composites
  // the page, and the parts move in every frame.
  const rows = display.locator("[data-panel-rows]").first();
  assert.equal(await rows.evaluate((element) => element.style.transform), "");
  await display.setViewportSize({ width: 1280, height: 400 });
  for (let i = 0; i < 50 && (await rows.evaluate((element) => element.style.transform)) === ""; i++) await display.clock.runFor(100);
  const first = await position("[data-panel-rows]", "y", ":scope > div");
  const strip = await position("[data-ticker-strip]", "x", ":scope > div");
  await display.clock.runFor(2000);
  assert.ok(Math.abs(travel(first, await position("[data-panel-rows]", "y", ":scope > div")) - 80) <= 3, "the rows run 40 px a second");
  assert.ok(Math.abs(travel(strip, await position("[data-ticker-strip]", "x", ":scope > div")) - 160) <= 5, "the sponsors run 80 px a second");
  assert.equal(await rows.locator(".border-yellow-300\\/40").count(), 1);
  await display.setViewportSize(FULL_HD);
  await display.clock.resume();

  // The font-scale keys: + and = up, - and _ down, 0 back to 100 %, nothing with Ctrl.
  const percent = () => display.locator("header button").nth(1).innerText();
  await display.keyboard.press("+");
  assert.equal(await percent(), "110%");
  await display.keyboard.press("Control+Equal");
  assert.equal(await percent(), "110%");
  for (let i = 0; i < 6; i++) await display.keyboard.press("-");
  assert.equal(await percent(), "60%");
  assert.equal(await display.getByRole("button", { name: "A−" }).isDisabled(), true);
  await display.keyboard.press("0");
  assert.equal(await percent(), "100%");
  await display.keyboard.press("=");
  assert.equal(await display.evaluate(() => localStorage.getItem("ranking-display:font-scale")), "1.1");
  const another = await session.context.newPage();
  await another.goto(`${session.host.url}/index.html?view=ranking-display`);
  await another.getByText("ยังไม่ได้เลือกทัวร์นาเมนต์ — เปิดหน้าต่างนี้จากหน้าอันดับ").waitFor();
  assert.equal(await another.locator("header button").nth(1).innerText(), "110%");
  await Promise.all([board.close(), display.close(), another.close()]);
});

test("the display button opens one window per shown type at the display address", async () => {
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/ranking");
  const button = page.getByRole("button", { name: /^🖥️ จอแสดงอันดับ/ });
  await button.waitFor();
  const [popup] = await Promise.all([session.context.waitForEvent("page"), button.click()]);
  const address = new URL(popup.url());
  assert.equal(address.pathname, "/index.html");
  assert.deepEqual([...address.searchParams.keys()], ["view", "tournament", "date", "divisions", "event"]);
  assert.equal(address.searchParams.get("event"), SINGLE);
  assert.equal(address.searchParams.get("date"), DAY);
  await popup.getByRole("heading", { name: "ชิงแชมป์ชายหาด" }).waitFor();
  await Promise.all([popup.close(), page.close()]);
});

test("a date filled into the new-date box is added as a match day with one click", async () => {
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/score-board");
  const box = page.getByLabel("วันแข่งใหม่");
  const add = page.getByRole("button", { name: "+ เพิ่มวันแข่ง" });
  const days = page.getByRole("combobox", { name: "วันแข่ง", exact: true });
  await days.locator(`option[value="${DAY}"]`).waitFor({ state: "attached" });
  assert.equal(await add.isDisabled(), true);

  await box.fill("2026-02-01");
  await add.click();
  await days.locator('option[value="2026-02-01"]').waitFor({ state: "attached" });
  assert.deepEqual(await days.locator("option").allInnerTexts(), ["2026-02-01", DAY]);
  assert.equal(await days.inputValue(), "2026-02-01");
  assert.equal(await box.inputValue(), "");
  assert.equal(await add.isDisabled(), true);
  await session.invoke("delete_match_date", { tournamentId, matchDate: "2026-02-01" });
  await page.close();
});
