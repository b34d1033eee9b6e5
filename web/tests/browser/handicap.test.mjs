// The handicap page against the test host: practice scores typed game by game and saved as each
// field is left, read back after a reload with their averages and handicaps, entry against par,
// refused entries, and the page as it shows and prints at 1366 × 768 (pictures and the PDF kept
// in web/test-results/).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

let session;
let page;
let tournamentId;
const ids = {};

before(async () => {
  session = await openSession();
  page = await session.newPage("/");
  await page.setViewportSize({ width: 1366, height: 768 });
  ({ id: tournamentId } = await session.invoke("create_tournament", {
    name: "ชิงแชมป์หมวกทอง",
    eventDate: "2026-04-02",
    venue: "สนามริมน้ำ",
    format: "hat",
  }));
  for (const [name, sex] of [
    ["วันดี งามตา", "female"],
    ["ชาติชาย กล้าหาญ", "male"],
    ["ประเสริฐ ทองดี", "male"],
    ["สมชาย ใจดี", "male"],
  ]) {
    const athlete = await session.invoke("add_athlete", {
      tournamentId, name, age: 40, sex, address: null, province: "ตาก", phone: null, idCard: null,
      matchType: "บุคคล", medicalCondition: "ไม่มี",
    });
    ids[name] = athlete.id;
  }
  await session.selectTournament(page, tournamentId, "/handicap");
  await page.getByRole("heading", { name: "แฮนดิแคป" }).waitFor();
});
after(async () => {
  await session?.close();
});

const cell = (name, game) => page.getByRole("spinbutton", { name: `${name} เกม ${game}` });
const errorBox = () => page.getByRole("alert");

// Every body row as its texts, game fields by their values.
const tableRows = () =>
  page.locator("main table tbody tr").evaluateAll((rows) =>
    rows.map((row) => [...row.cells].map((c) => c.querySelector("input")?.value ?? c.innerText.trim())),
  );

// Types into a game field and leaves it; waits for the command it sends, if it sends one.
async function enter(name, game, text, command) {
  const field = cell(name, game);
  await field.click();
  await field.press("Control+A");
  await field.press("Backspace");
  if (text !== "") await field.pressSequentially(text);
  const sent = command ? page.waitForResponse((r) => r.url().endsWith(`/invoke/${command}`)) : null;
  await field.press("Tab");
  return sent ? await sent : null;
}

const stored = async () =>
  (await session.invoke("get_practice_rounds", { tournamentId }))
    .map((r) => `${Object.keys(ids).find((n) => ids[n] === r.athleteId)} ${r.roundNumber}=${r.score}`)
    .sort();

test("scores typed game by game are kept; after a reload each athlete shows games, average and handicap", async () => {
  assert.equal(
    await page.locator("main p").first().innerText(),
    'บันทึกคะแนนเป็นเกม ๆ กด "+ เพิ่มเกม" เพื่อเปิดเกมใหม่ ค่าเฉลี่ยคิดจากทุกเกมที่ลงคะแนนไว้ — โหมด Stroke กรอกจำนวนตีรวม, ' +
      "โหมด vs Par กรอกส่วนต่างจากพาร์ (พาร์สนาม 48 = 12 ประตู × พาร์ 4) บันทึกอัตโนมัติเมื่อออกจากช่อง ล้างช่องว่างเพื่อลบคะแนน",
  );
  assert.deepEqual(await page.locator("main thead th").allInnerTexts(), ["ลำดับ", "ชื่อ", "เกม 1", "เล่นแล้ว", "ค่าเฉลี่ย", "HCP"]);

  await enter("สมชาย ใจดี", 1, "40", "set_practice_score");
  await page.getByRole("button", { name: "+ เพิ่มเกม" }).click();
  await enter("ประเสริฐ ทองดี", 1, "46", "set_practice_score");
  await enter("ประเสริฐ ทองดี", 2, "47", "set_practice_score");
  // Leaving a field with its stored value, or an empty field empty, sends nothing.
  await enter("ประเสริฐ ทองดี", 2, "47");
  await enter("ชาติชาย กล้าหาญ", 2, "");
  assert.equal(await errorBox().count(), 0);
  assert.deepEqual(await stored(), ["ประเสริฐ ทองดี 1=46", "ประเสริฐ ทองดี 2=47", "สมชาย ใจดี 1=40"]);

  // A save that moves the row down the list leaves the focus in the field the Tab went to.
  await enter("สมชาย ใจดี", 1, "50", "set_practice_score");
  await page.locator("main tbody tr").nth(1).getByText("สมชาย ใจดี").waitFor();
  const sent = page.waitForResponse((r) => r.url().endsWith("/invoke/set_practice_score"));
  await page.keyboard.type("30");
  await page.keyboard.press("Tab");
  await sent;
  assert.deepEqual(await stored(), ["ประเสริฐ ทองดี 1=46", "ประเสริฐ ทองดี 2=47", "สมชาย ใจดี 1=50", "สมชาย ใจดี 2=30"]);

  await page.reload();
  await cell("ประเสริฐ ทองดี", 2).waitFor();
  // Smallest average first; 46.5 is 6.5 behind the best, which rounds to 7: handicap 4.
  assert.deepEqual(await tableRows(), [
    ["1", "สมชาย ใจดี", "50", "30", "2", "40", "0"],
    ["2", "ประเสริฐ ทองดี", "46", "47", "2", "46.5", "4"],
    ["3", "ชาติชาย กล้าหาญ", "", "", "0", "-", "-"],
  ]);
  await page.screenshot({ path: join(artefacts, "handicap.png") });
});

test("entry against par stores strokes, an emptied field deletes, and a refused value keeps the stored grid", async () => {
  // Switching the mode redraws every field and saves nothing.
  const writes = [];
  const record = (request) => /_practice_score$/.test(request.url()) && writes.push(request.url());
  page.on("request", record);
  await page.getByRole("button", { name: "vs Par" }).click();
  // The game fields take their texts in a drawing after the one of the press, all together.
  await page.waitForFunction((field) => field.value === "2", await cell("สมชาย ใจดี", 1).elementHandle());
  assert.deepEqual(await tableRows(), [
    ["1", "สมชาย ใจดี", "2", "-18", "2", "-8", "0"],
    ["2", "ประเสริฐ ทองดี", "-2", "-1", "2", "-1.5", "4"],
    ["3", "ชาติชาย กล้าหาญ", "", "", "0", "-", "-"],
  ]);
  page.off("request", record);
  assert.deepEqual(writes, []);
  await enter("ชาติชาย กล้าหาญ", 1, "2", "set_practice_score");
  await enter("สมชาย ใจดี", 1, "", "delete_practice_score");
  assert.deepEqual(await stored(), ["ชาติชาย กล้าหาญ 1=50", "ประเสริฐ ทองดี 1=46", "ประเสริฐ ทองดี 2=47", "สมชาย ใจดี 2=30"]);

  // A fraction is sent as it is and refused; the field keeps the text, the grid its value.
  await enter("ประเสริฐ ทองดี", 1, "-2.5", "set_practice_score");
  assert.equal(
    await errorBox().innerText(),
    "invalid args `score` for command `set_practice_score`: invalid type: floating point `45.5`, expected i64",
  );
  assert.equal(await cell("ประเสริฐ ทองดี", 1).inputValue(), "-2.5");
  // Text that is no number is not an emptied field: nothing is deleted.
  await enter("ประเสริฐ ทองดี", 2, "4e");
  assert.deepEqual(await stored(), ["ชาติชาย กล้าหาญ 1=50", "ประเสริฐ ทองดี 1=46", "ประเสริฐ ทองดี 2=47", "สมชาย ใจดี 2=30"]);
  // The next successful save clears the box.
  await enter("ประเสริฐ ทองดี", 1, "-3", "set_practice_score");
  // The answer has arrived; the page takes it a moment later.
  await errorBox().waitFor({ state: "detached" });

  // The mode and the sex are kept per tournament.
  await page.getByRole("combobox", { name: "เพศ" }).selectOption("female");
  assert.deepEqual(await tableRows(), [["1", "วันดี งามตา", "", "", "0", "-", "-"]]);
  await page.reload();
  await page.getByText("วันดี งามตา").waitFor();
  assert.equal(await page.getByRole("button", { name: "vs Par" }).getAttribute("aria-pressed"), "true");
  assert.deepEqual(
    await page.evaluate((tid) => [localStorage.getItem(`handicap:${tid}:gender`), localStorage.getItem(`handicap:${tid}:mode`)], tournamentId),
    ['"female"', '"vsPar"'],
  );
  await page.getByRole("combobox", { name: "เพศ" }).selectOption("male");
});

test("the print shows the header and the table without the controls", async () => {
  await page.getByRole("button", { name: "Stroke" }).click();
  const focused = cell("ประเสริฐ ทองดี", 2);
  await focused.focus();
  await page.emulateMedia({ media: "print" });
  assert.equal(await page.locator("main header h1").innerText(), "แฮนดิแคปชาย");
  assert.match(await page.locator("main header").innerText(), /ชิงแชมป์หมวกทอง · สนามริมน้ำ · คะแนนแบบ Stroke/);
  assert.equal(await page.getByRole("button", { name: "+ เพิ่มเกม" }).isVisible(), false);
  // On paper a game is its text in place of its field, but for the field with the focus, which
  // stays as it is.
  // Hidden from the roles as on paper: found by its label.
  const other = page.locator('input[aria-label="ประเสริฐ ทองดี เกม 1"]');
  assert.equal(await other.isVisible(), false);
  assert.notEqual(await other.inputValue(), "");
  assert.equal((await other.locator("xpath=..").innerText()).trim(), await other.inputValue());
  assert.equal(await focused.isVisible(), true);
  assert.equal((await focused.locator("xpath=..").innerText()).trim(), "");
  await page.screenshot({ path: join(artefacts, "handicap-print.png"), fullPage: true });
  await page.pdf({ path: join(artefacts, "handicap.pdf"), printBackground: true });
  await page.emulateMedia({ media: "screen" });
});

test("an athlete's first score takes the row to the top of a long list, and the view goes with it", async () => {
  const { tournamentId: many, athletes } = await session.tournamentOf(300);
  // Every athlete but the last two listed has played games 1 and 2; those two come last.
  for (const athlete of athletes.slice(0, -2)) {
    for (const roundNumber of [1, 2]) await session.invoke("set_practice_score", { tournamentId: many, athleteId: athlete.id, roundNumber, score: 50 });
  }
  const newcomer = athletes.at(-2).name;
  await session.selectTournament(page, many, "/handicap");
  await cell(athletes[0].name, 2).waitFor();
  await page.evaluate(() => (document.querySelector("main").scrollTop = 1e6));
  // The newcomer's first score is the best: the row goes to the top, the focus (in its next game) with it.
  await enter(newcomer, 1, "40", "set_practice_score");
  await page.locator('main tbody tr[aria-rowindex="2"]').getByText(newcomer).waitFor();
  const focused = await page.evaluate(() => {
    const view = document.querySelector("main").getBoundingClientRect();
    const field = document.activeElement;
    const box = field.getBoundingClientRect();
    return { label: field.getAttribute("aria-label"), inSight: box.top >= view.top && box.bottom <= view.bottom };
  });
  assert.deepEqual(focused, { label: `${newcomer} เกม 2`, inSight: true });
});

test("a score typed in a row scrolled far away goes on with Tab to the next row, drawn for it", async () => {
  const { tournamentId: many, athletes } = await session.tournamentOf(150);
  await session.selectTournament(page, many, "/handicap");
  const [typed, next] = [athletes[5].name, athletes[6].name];
  await cell(typed, 1).click();
  await page.keyboard.type("45");
  // Before leaving the field the official scrolls to the end of the list, then goes on.
  await page.evaluate(() => (document.querySelector("main").scrollTop = 1e6));
  await page.locator('main tbody tr[aria-rowindex="151"]').waitFor();
  const sent = page.waitForResponse((r) => r.url().endsWith("/invoke/set_practice_score"));
  await page.keyboard.press("Tab");
  await sent;
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), `${next} เกม 1`);
});
