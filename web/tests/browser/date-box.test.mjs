// The date box against the test host, used with the keyboard and the pointer as an official
// would: the score board's new-date box takes a date typed as digits alone and one picked in its
// calendar by keyboard (months move without picking a day; Escape and Enter give the focus back
// to the box), and the tournament bar's create form keeps a text that names no date, says so and
// sends nothing until it is mended. "Today" is fixed at 15 December 2025 (2568).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const TODAY = new Date(2025, 11, 15, 10, 0);
const BAD_DATE_TEXT = "วันที่ไม่ถูกต้อง — พิมพ์ วัน/เดือน/ปี พ.ศ. เช่น 21/03/2568";

let session;
let tournamentId;

before(async () => {
  session = await openSession();
  ({ id: tournamentId } = await session.invoke("create_tournament", { name: "ชิงแชมป์ปฏิทิน", format: "hat" }));
});
after(async () => {
  await session?.close();
});

async function openAt(path) {
  const page = await session.context.newPage();
  await page.clock.setFixedTime(TODAY);
  await page.goto(session.host.url + "/");
  await session.selectTournament(page, tournamentId, path);
  return page;
}

const focusedLabel = (page) => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? null);

test("a date typed as digits alone, or picked in the calendar by keyboard, is added as that match day", async () => {
  const page = await openAt("/score-board");
  const box = page.getByRole("textbox", { name: "วันแข่งใหม่", exact: true });
  const add = page.getByRole("button", { name: "+ เพิ่มวันแข่ง" });
  const days = page.getByRole("combobox", { name: "วันแข่ง", exact: true });
  const calendar = page.getByRole("dialog", { name: "ปฏิทิน" });
  await box.waitFor();
  assert.equal(await box.inputValue(), "");
  assert.equal(await box.getAttribute("placeholder"), "วว/ดด/ปปปป");
  assert.equal(await add.isDisabled(), true);

  // Digits alone, day first and a Buddhist-era year; leaving the box writes the date out.
  await box.click();
  await page.keyboard.type("21032568");
  await page.waitForFunction(() => ![...document.querySelectorAll("button")].find((b) => b.textContent === "+ เพิ่มวันแข่ง").disabled);
  await page.keyboard.press("Tab");
  assert.equal(await box.inputValue(), "21/03/2568");
  await add.click();
  await days.locator('option[value="2025-03-21"]').waitFor({ state: "attached" });
  assert.equal(await box.inputValue(), "");

  // ArrowDown in the box opens the calendar on today, in Thai with the Buddhist-era year.
  await box.focus();
  await page.keyboard.press("ArrowDown");
  await calendar.waitFor();
  assert.equal(await calendar.getByRole("grid").getAttribute("aria-label"), "ธันวาคม 2568");
  assert.equal(await focusedLabel(page), "วันนี้, วันจันทร์ที่ 15 ธันวาคม 2568");
  // PageDown moves a month, the arrows a day; Enter picks and gives the focus back to the box.
  await page.keyboard.press("PageDown");
  await page.keyboard.press("ArrowRight");
  assert.equal(await focusedLabel(page), "วันศุกร์ที่ 16 มกราคม 2569");
  await page.keyboard.press("Enter");
  await calendar.waitFor({ state: "detached" });
  assert.equal(await box.inputValue(), "16/01/2569");
  assert.equal(await focusedLabel(page), "วันแข่งใหม่");

  // The pointer moves months without picking a day; Escape closes and keeps the date.
  await page.getByRole("button", { name: "เลือกวันที่จากปฏิทิน" }).click();
  assert.equal(await focusedLabel(page), "วันศุกร์ที่ 16 มกราคม 2569, เลือกแล้ว");
  await calendar.getByRole("button", { name: "ไปเดือนถัดไป" }).click();
  await calendar.getByRole("button", { name: "ไปเดือนถัดไป" }).click();
  assert.equal(await calendar.getByRole("grid").getAttribute("aria-label"), "มีนาคม 2569");
  assert.equal(await box.inputValue(), "16/01/2569");
  await page.keyboard.press("Escape");
  await calendar.waitFor({ state: "detached" });
  assert.equal(await focusedLabel(page), "วันแข่งใหม่");
  assert.equal(await box.inputValue(), "16/01/2569");

  await add.click();
  await days.locator('option[value="2026-01-16"]').waitFor({ state: "attached" });
  assert.deepEqual(await session.invoke("list_match_dates", { tournamentId }), ["2025-03-21", "2026-01-16"]);
  await page.close();
});

test("a text that names no date is kept, refused with its reason, and sent only once mended", async () => {
  const page = await openAt("/");
  const created = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/invoke/create_tournament")) created.push(JSON.parse(request.postData()));
  });
  await page.getByRole("button", { name: "จัดการ" }).click();
  const popover = page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" });
  const box = popover.getByRole("textbox", { name: "วันที่แข่ง", exact: true });
  await popover.getByPlaceholder("ชื่อทัวร์นาเมนต์").fill("นัดวันผิด");
  await box.fill("31/02/2568");
  await popover.getByRole("button", { name: "+ สร้างทัวร์นาเมนต์" }).click();
  await popover.getByText(BAD_DATE_TEXT).waitFor();
  assert.equal(await box.getAttribute("aria-invalid"), "true");
  assert.equal(await box.inputValue(), "31/02/2568");
  assert.equal(await focusedLabel(page), "วันที่แข่ง");
  assert.equal(await popover.getByPlaceholder("ชื่อทัวร์นาเมนต์").inputValue(), "นัดวันผิด");

  await box.fill("1/3/2568");
  await popover.getByRole("button", { name: "+ สร้างทัวร์นาเมนต์" }).click();
  await page.locator("select[aria-label='ทัวร์นาเมนต์ปัจจุบัน'] option", { hasText: "นัดวันผิด" }).waitFor({ state: "attached" });
  assert.deepEqual(created, [{ name: "นัดวันผิด", eventDate: "2025-03-01", venue: null, format: "hat" }]);
  assert.equal(await box.inputValue(), "");
  assert.equal(await popover.getByText(BAD_DATE_TEXT).count(), 0);
  await page.close();
});
