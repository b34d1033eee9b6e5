// The tournament bar and the dashboard against the test host: creating, switching, editing,
// formatting and deleting tournaments, backup and restore through the dialog hook, the dashboard
// counters, and the current tournament across reloads. Screenshots go to web/test-results/.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, beforeEach, test } from "node:test";
import { CURRENT_TOURNAMENT_KEY, openSession, requestsSeen } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

let session;
let files;
before(async () => {
  session = await openSession();
  files = mkdtempSync(join(tmpdir(), "tallyrook-backups-"));
});
after(async () => {
  await session?.close();
  if (files) rmSync(files, { recursive: true, force: true });
});

// Every test starts with no tournaments and nothing stored in the page.
beforeEach(async () => {
  for (const t of await session.invoke("list_tournaments")) await session.invoke("delete_tournament", { id: t.id });
  const page = await session.newPage("/");
  await page.evaluate(() => window.localStorage.clear());
  await page.close();
});

// A page that records the commands it sends and the questions it is asked; every question is
// answered by `answers` (true = yes), in order.
async function openPage(path = "/", { answers = [], setup = async () => {} } = {}) {
  const page = await session.context.newPage();
  const commands = [];
  const questions = [];
  page.on("request", (req) => {
    const m = /\/invoke\/([^?]+)$/.exec(req.url());
    if (m) commands.push({ name: decodeURIComponent(m[1]), args: req.postData() ? JSON.parse(req.postData()) : null });
  });
  page.on("dialog", async (dialog) => {
    questions.push(dialog.message());
    if (answers.shift()) await dialog.accept();
    else await dialog.dismiss();
  });
  await setup(page);
  await page.goto(session.host.url + path);
  await page.getByText("ทัวร์นาเมนต์:").waitFor();
  return { page, commands, questions, answers };
}

const selector = (page) => page.getByLabel("ทัวร์นาเมนต์ปัจจุบัน");
const selectorEntries = (page) => selector(page).locator("option").allTextContents();
const chosenEntry = (page) => selector(page).evaluate((s) => s.selectedOptions[0]?.textContent ?? null);
const popover = (page) => page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" });
const rows = (page) => popover(page).locator("li");
const row = (page, name) => rows(page).filter({ hasText: name });
const banner = (page) => page.locator("main section").first();
const counters = (page) =>
  page.locator("main section").nth(1).locator("> div").evaluateAll((cells) => cells.map((c) => c.innerText.replace(/\s+/g, " ")));
const stored = (page) => page.evaluate((key) => window.localStorage.getItem(key), CURRENT_TOURNAMENT_KEY);
const sent = (commands, name) => commands.filter((c) => c.name === name);

async function createInBar(page, { name, date = "", venue = "", format = "เปิดหมวก", submit = "click" }) {
  const box = popover(page);
  await box.getByPlaceholder("ชื่อทัวร์นาเมนต์").first().fill(name);
  if (date) await box.getByLabel("วันที่แข่ง").first().fill(date);
  await box.getByPlaceholder("สนามแข่งขัน").first().fill(venue);
  await box.locator("label", { hasText: format }).click();
  const before = (await selector(page).count()) === 0 ? 0 : (await selectorEntries(page)).length;
  if (submit === "enter") await box.getByPlaceholder("ชื่อทัวร์นาเมนต์").first().press("Enter");
  else await box.getByRole("button", { name: "+ สร้างทัวร์นาเมนต์" }).click();
  await page.waitForFunction(
    (n) => (document.querySelector('select[aria-label="ทัวร์นาเมนต์ปัจจุบัน"]')?.options.length ?? 0) > n,
    before,
  );
}

test("create, switch, edit, format and delete in the bar; the current tournament survives a reload", async () => {
  const { page, commands, questions, answers } = await openPage("/");
  const bar = page.locator("main > div").first();

  // No tournaments: the empty-list text, the dashboard asks for a choice, backup is disabled.
  await bar.getByText('ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง').waitFor();
  assert.equal(await selector(page).count(), 0);
  await banner(page).getByText("ยังไม่ได้เลือกทัวร์นาเมนต์ — เลือกหรือสร้างได้ที่แถบด้านบน").waitFor();
  assert.deepEqual(await counters(page), [
    "- นักกีฬาทั้งหมด",
    "- ชาย / หญิง",
    "- วันแข่ง",
    "- ใบคะแนนที่บันทึก",
    "0 ทัวร์นาเมนต์ทั้งหมด",
  ]);
  await bar.getByRole("button", { name: "จัดการ" }).click();
  const box = popover(page);
  assert.equal(await box.getByRole("button", { name: "สำรองข้อมูล" }).isDisabled(), true);
  assert.equal(await rows(page).count(), 0);

  // A blank name keeps the button disabled; the hint follows the chosen format.
  await box.getByPlaceholder("ชื่อทัวร์นาเมนต์").fill("   ");
  assert.equal(await box.getByRole("button", { name: "+ สร้างทัวร์นาเมนต์" }).isDisabled(), true);
  await box.getByText("เปิดหมวก: หน้าอันดับแสดงอันดับสะสมทุกวันแข่ง (ค่าเฉลี่ย / ครั้งที่ลง)").waitFor();
  await box.locator("label", { hasText: "OPEN" }).click();
  await box.getByText("OPEN: หน้าอันดับแสดงคะแนนคอร์ส A, คอร์ส B และคะแนนรวมของวันแข่ง").waitFor();

  // Create: trimmed name and venue, the date as typed, the chosen format; the form resets.
  await createInBar(page, { name: "  ชิงแชมป์ภาค  ", date: "2025-03-01", venue: "  สนามกลาง ", format: "OPEN" });
  assert.deepEqual(sent(commands, "create_tournament").at(-1).args, {
    name: "ชิงแชมป์ภาค",
    eventDate: "2025-03-01",
    venue: "สนามกลาง",
    format: "open",
  });
  assert.equal(await chosenEntry(page), "ชิงแชมป์ภาค (2025-03-01) · OPEN");
  assert.equal(await box.getByPlaceholder("ชื่อทัวร์นาเมนต์").first().inputValue(), "");
  assert.equal(await box.locator('input[name="tournament-format"]:checked').inputValue(), "hat");
  await banner(page).getByText("ชิงแชมป์ภาค").waitFor();
  assert.match(await banner(page).innerText(), /ทัวร์นาเมนต์ปัจจุบัน[\s\S]*📍 สนามกลาง[\s\S]*📅 1 มีนาคม 2568[\s\S]*🏁 OPEN/);

  // A second one by Enter, undated: it becomes current and goes first until the next reload.
  await createInBar(page, { name: "นัดกระชับมิตร", submit: "enter" });
  assert.deepEqual(await selectorEntries(page), ["นัดกระชับมิตร · เปิดหมวก", "ชิงแชมป์ภาค (2025-03-01) · OPEN"]);
  assert.equal(await chosenEntry(page), "นัดกระชับมิตร · เปิดหมวก");
  assert.equal(await banner(page).locator("h2").innerText(), "นัดกระชับมิตร");
  assert.deepEqual(await banner(page).locator("span.rounded-full").allInnerTexts(), ["ทัวร์นาเมนต์ปัจจุบัน", "🎩 เปิดหมวก"]);
  assert.deepEqual(await rows(page).locator(".font-bold").allInnerTexts(), ["นัดกระชับมิตร", "ชิงแชมป์ภาค"]);
  assert.equal(await row(page, "ชิงแชมป์ภาค").locator(".text-xs").first().innerText(), "2025-03-01 · สนามกลาง");

  // Switching is remembered; after a reload the list is in the command's order (dated first).
  const [first, second] = await session.invoke("list_tournaments");
  await selector(page).selectOption({ label: "ชิงแชมป์ภาค (2025-03-01) · OPEN" });
  await banner(page).locator("h2", { hasText: "ชิงแชมป์ภาค" }).waitFor();
  assert.equal(await stored(page), first.id);
  await page.reload();
  await selector(page).waitFor();
  await page.waitForFunction(() => document.querySelector("main section h2")?.textContent === "ชิงแชมป์ภาค");
  assert.deepEqual(await selectorEntries(page), ["ชิงแชมป์ภาค (2025-03-01) · OPEN", "นัดกระชับมิตร · เปิดหมวก"]);
  assert.equal(await chosenEntry(page), "ชิงแชมป์ภาค (2025-03-01) · OPEN");
  assert.equal(await stored(page), first.id);

  // Edit: the row opens with the tournament's values; the save trims and patches the row.
  await bar.getByRole("button", { name: "จัดการ" }).click();
  await row(page, "นัดกระชับมิตร").getByRole("button", { name: "แก้ไข" }).click();
  const editRow = rows(page).locator("form");
  assert.equal(await editRow.getByPlaceholder("ชื่อทัวร์นาเมนต์").inputValue(), "นัดกระชับมิตร");
  assert.equal(await editRow.getByPlaceholder("ชื่อทัวร์นาเมนต์").evaluate((el) => el === document.activeElement), true);
  await editRow.getByPlaceholder("ชื่อทัวร์นาเมนต์").fill("   ");
  assert.equal(await editRow.getByRole("button", { name: "บันทึก" }).isDisabled(), true);
  await editRow.getByRole("button", { name: "ยกเลิก" }).click();
  assert.equal(await rows(page).locator("form").count(), 0);
  assert.equal(sent(commands, "update_tournament").length, 0);

  await row(page, "นัดกระชับมิตร").getByRole("button", { name: "แก้ไข" }).click();
  await editRow.getByPlaceholder("ชื่อทัวร์นาเมนต์").fill("  นัดพิเศษ ");
  await editRow.getByLabel("วันที่แข่ง").fill("2025-04-05");
  await editRow.getByPlaceholder("สนามแข่งขัน").fill("   ");
  await editRow.getByRole("button", { name: "บันทึก" }).click();
  await row(page, "นัดพิเศษ").locator(".font-bold").waitFor();
  assert.deepEqual(sent(commands, "update_tournament").at(-1).args, {
    tournamentId: second.id,
    name: "นัดพิเศษ",
    eventDate: "2025-04-05",
    venue: null,
  });
  assert.equal(await row(page, "นัดพิเศษ").locator(".text-xs").first().innerText(), "2025-04-05");

  // Format of a row: sent at once, the selector entry follows.
  await row(page, "นัดพิเศษ").getByTitle("รูปแบบการแข่งขัน").selectOption("open");
  await page.waitForFunction(() =>
    [...document.querySelectorAll("option")].some((o) => o.textContent === "นัดพิเศษ (2025-04-05) · OPEN"),
  );
  assert.deepEqual(sent(commands, "set_tournament_format").at(-1).args, { tournamentId: second.id, format: "open" });

  // Delete: a "no" sends nothing; a "yes" removes the row and the tournament's file.
  answers.push(false);
  await row(page, "นัดพิเศษ").getByRole("button", { name: "ลบ" }).click();
  assert.deepEqual(questions, ['ลบทัวร์นาเมนต์ "นัดพิเศษ" และข้อมูลคะแนนทั้งหมดของทัวร์นี้?']);
  assert.equal(sent(commands, "delete_tournament").length, 0);
  answers.push(true);
  await row(page, "นัดพิเศษ").getByRole("button", { name: "ลบ" }).click();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"] li').length === 1);
  assert.deepEqual(sent(commands, "delete_tournament").at(-1).args, { id: second.id });
  assert.equal(await chosenEntry(page), "ชิงแชมป์ภาค (2025-03-01) · OPEN", "deleting another keeps the current one");

  // Deleting the current tournament leaves the selector without a chosen entry.
  answers.push(true);
  await row(page, "ชิงแชมป์ภาค").getByRole("button", { name: "ลบ" }).click();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"] li').length === 0);
  await bar.getByText('ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง').waitFor();
  assert.equal(await stored(page), null);
  assert.deepEqual(readdirSync(join(session.host.dataDir, "tournaments")).filter((f) => f.endsWith(".db")), []);
  assert.deepEqual(await session.invoke("list_tournaments"), []);
  await page.close();
});

test("deleting the current tournament while others remain leaves none chosen until the user picks one", async () => {
  await session.invoke("create_tournament", { name: "Alpha", format: "hat" });
  await session.invoke("create_tournament", { name: "Beta", format: "hat" });
  const { page } = await openPage("/", { answers: [true] });
  await selector(page).waitFor();
  assert.equal(await chosenEntry(page), "Alpha · เปิดหมวก");
  await page.getByRole("button", { name: "จัดการ" }).click();
  await row(page, "Alpha").getByRole("button", { name: "ลบ" }).click();
  await page.waitForFunction(() => document.querySelectorAll('[role="dialog"] li').length === 1);
  assert.equal(await chosenEntry(page), "");
  await banner(page).getByText("ยังไม่ได้เลือกทัวร์นาเมนต์ — เลือกหรือสร้างได้ที่แถบด้านบน").waitFor();
  assert.equal(await stored(page), null);
  await selector(page).selectOption({ label: "Beta · เปิดหมวก" });
  assert.deepEqual(await selectorEntries(page), ["Beta · เปิดหมวก"], "the empty entry goes once one is chosen");
  await page.close();
});

test("backup and restore through the native dialogs; a restore reloads the page", async () => {
  const made = await session.invoke("create_tournament", { name: "สำรอง/ทดสอบ", eventDate: "2025-05-05", format: "hat" });
  const backupPath = join(files, "backup.db");
  const junkPath = join(files, "junk.db");
  writeFileSync(junkPath, "not a database at all, only text\n".repeat(8));

  // The dialog hook answers from a queue kept in the session storage, so it survives reloads.
  const { page, commands, questions, answers } = await openPage("/", {
    setup: (p) =>
      p.addInitScript(() => {
        window.__TALLYROOK_TEST_DIALOG__ = (kind, options) => {
          const calls = JSON.parse(sessionStorage.getItem("dialogCalls") ?? "[]");
          calls.push({ kind, options });
          sessionStorage.setItem("dialogCalls", JSON.stringify(calls));
          const queue = JSON.parse(sessionStorage.getItem("dialogAnswers") ?? "[]");
          const answer = queue.shift() ?? null;
          sessionStorage.setItem("dialogAnswers", JSON.stringify(queue));
          return answer;
        };
      }),
  });
  const queueAnswers = (list) => page.evaluate((l) => sessionStorage.setItem("dialogAnswers", JSON.stringify(l)), list);
  const dialogCalls = () => page.evaluate(() => JSON.parse(sessionStorage.getItem("dialogCalls") ?? "[]"));
  await selector(page).waitFor();
  await page.getByRole("button", { name: "จัดการ" }).click();
  const box = popover(page);

  // A cancelled save dialog calls nothing.
  await queueAnswers([null]);
  await box.getByRole("button", { name: "สำรองข้อมูล" }).click();
  await page.waitForFunction(() => JSON.parse(sessionStorage.getItem("dialogCalls") ?? "[]").length === 1);
  const today = new Date().toISOString().slice(0, 10);
  assert.deepEqual(await dialogCalls(), [
    {
      kind: "save",
      options: { defaultPath: `tallyrook-สำรอง-ทดสอบ-${today}.db`, filters: [{ name: "Tallyrook Database", extensions: ["db"] }] },
    },
  ]);
  assert.equal(sent(commands, "backup_database").length, 0);

  // A chosen path: the tournament file is copied there page for page, through SQLite (only the
  // change counters in the 100-byte file header differ).
  await queueAnswers([backupPath]);
  const copied = page.waitForResponse((r) => r.url().endsWith("/invoke/backup_database"));
  await box.getByRole("button", { name: "สำรองข้อมูล" }).click();
  assert.equal((await copied).status(), 200);
  assert.deepEqual(sent(commands, "backup_database").at(-1).args, { tournamentId: made.id, destPath: backupPath });
  const tournamentFile = join(session.host.dataDir, "tournaments", `${made.id}.db`);
  assert.ok(readFileSync(backupPath).subarray(100).equals(readFileSync(tournamentFile).subarray(100)));

  // Change the tournament after the backup; the restore brings the backed-up name back.
  await row(page, "สำรอง/ทดสอบ").getByRole("button", { name: "แก้ไข" }).click();
  await rows(page).locator("form").getByPlaceholder("ชื่อทัวร์นาเมนต์").fill("เปลี่ยนชื่อแล้ว");
  await rows(page).locator("form").getByRole("button", { name: "บันทึก" }).click();
  await row(page, "เปลี่ยนชื่อแล้ว").locator(".font-bold").waitFor();

  // A cancelled open dialog, and a "no" to the question, call nothing.
  await queueAnswers([null, backupPath]);
  await box.getByRole("button", { name: "นำเข้าไฟล์" }).click();
  await page.waitForFunction(() => JSON.parse(sessionStorage.getItem("dialogCalls") ?? "[]").length === 3);
  answers.push(false);
  await box.getByRole("button", { name: "นำเข้าไฟล์" }).click();
  await page.waitForFunction(() => JSON.parse(sessionStorage.getItem("dialogCalls") ?? "[]").length === 4);
  // The "no" ends the restore; a call after it would have gone out before the next request.
  while (questions.length === 0) await page.waitForEvent("dialog");
  await requestsSeen(page);
  assert.deepEqual((await dialogCalls()).slice(2), [
    { kind: "open", options: { multiple: false, filters: [{ name: "Tallyrook Database", extensions: ["db"] }] } },
    { kind: "open", options: { multiple: false, filters: [{ name: "Tallyrook Database", extensions: ["db"] }] } },
  ]);
  assert.deepEqual(questions, [
    "นำเข้าไฟล์ทัวร์นาเมนต์ — ถ้ามีทัวร์นาเมนต์เดียวกันอยู่แล้ว ข้อมูลของทัวร์นั้นจะถูกแทนที่ด้วยไฟล์ที่เลือก ดำเนินการต่อ?",
  ]);
  assert.equal(sent(commands, "restore_database").length, 0);

  // A file that is not a database: the command's text in red, the popover and the page stay.
  await queueAnswers([junkPath]);
  answers.push(true);
  await box.getByRole("button", { name: "นำเข้าไฟล์" }).click();
  const failure = page.locator("main > div").first().locator("span.text-red-600");
  await failure.waitFor();
  assert.match(await failure.innerText(), /not a database/);
  assert.equal(await failure.evaluate((el) => getComputedStyle(el).color), "rgb(220, 38, 38)");
  assert.equal(await box.getByRole("button", { name: "นำเข้าไฟล์" }).isDisabled(), false);
  // Starting an edit clears the bar's error.
  await row(page, "เปลี่ยนชื่อแล้ว").getByRole("button", { name: "แก้ไข" }).click();
  assert.equal(await failure.count(), 0);
  await rows(page).locator("form").getByRole("button", { name: "ยกเลิก" }).click();

  // The backup itself: the page reloads and shows the restored state.
  await page.evaluate(() => (window.__beforeRestore = true));
  await queueAnswers([backupPath]);
  answers.push(true);
  await box.getByRole("button", { name: "นำเข้าไฟล์" }).click();
  await page.waitForFunction(() => window.__beforeRestore === undefined && document.querySelector("main section h2"));
  await page.waitForFunction(() => document.querySelector("main section h2")?.textContent === "สำรอง/ทดสอบ");
  assert.deepEqual(sent(commands, "restore_database").at(-1).args, { srcPath: backupPath });
  assert.deepEqual(await selectorEntries(page), ["สำรอง/ทดสอบ (2025-05-05) · เปิดหมวก"]);
  assert.equal(await popover(page).count(), 0, "the reload closed the popover");
  await page.close();
});

test("the dashboard counts the current tournament's athletes, match days and individual cards", async () => {
  const one = await session.invoke("create_tournament", { name: "สนามหนึ่ง", eventDate: "2025-06-01", venue: "สนามกลาง", format: "open" });
  const two = await session.invoke("create_tournament", { name: "สนามสอง", format: "hat" });
  // Athletes of either sex and of neither, match days, and cards of every kind: individual
  // (counted), a team member's and a pair's (not counted).
  const addAthlete = async (tournamentId, name, sex) =>
    (await session.invoke("add_athlete", {
      tournamentId, name, age: 30, sex, address: null, province: "ตาก", phone: null, idCard: null,
      matchType: "บุคคล", medicalCondition: "ไม่มี",
    })).id;
  const card = (tournamentId, athleteId, matchDate, event = "", teamId = null) =>
    session.invoke("set_gate_score", { tournamentId, athleteId, matchDate, event, teamId, course: "A", gateNumber: 1, strokes: 3 });
  const men = [await addAthlete(one.id, "ชายหนึ่ง", "male"), await addAthlete(one.id, "ชายสอง", "male")];
  const woman = await addAthlete(one.id, "หญิงหนึ่ง", "female");
  await addAthlete(one.id, "ไม่ระบุ", "");
  for (const date of ["2025-06-02", "2025-06-01"]) await session.invoke("create_match_date", { tournamentId: one.id, matchDate: date });
  await card(one.id, men[0], "2025-06-01");
  await card(one.id, men[0], "2025-06-02");
  await card(one.id, woman, "2025-06-01");
  await card(one.id, men[1], "2025-06-01", "ทีม");
  await card(one.id, men[1], "2025-06-01", "คู่ผสม", "pair-1");
  await session.invoke("create_match_date", { tournamentId: two.id, matchDate: "2025-07-01" });
  await card(two.id, await addAthlete(two.id, "หญิงสนามสอง", "female"), "2025-07-01", "ทีม");
  // The second tournament's cards are held until released, to show the counters wait for all three.
  let release;
  const held = new Promise((r) => (release = r));
  const { page } = await openPage("/", {
    setup: async (p) => {
      await p.route(/\/invoke\/get_match_results$/, async (route) => {
        const { tournamentId } = JSON.parse(route.request().postData());
        if (tournamentId === two.id) await held;
        await route.continue();
      });
    },
  });
  await selector(page).waitFor();
  await page.waitForFunction(() => document.querySelector("main section:nth-of-type(2)")?.innerText.includes("2 / 1"));
  assert.deepEqual(await counters(page), [
    "4 นักกีฬาทั้งหมด",
    "2 / 1 ชาย / หญิง",
    "2 วันแข่ง",
    "3 ใบคะแนนที่บันทึก",
    "2 ทัวร์นาเมนต์ทั้งหมด",
  ]);
  assert.deepEqual(await banner(page).locator("span.rounded-full").allInnerTexts(), [
    "ทัวร์นาเมนต์ปัจจุบัน",
    "📍 สนามกลาง",
    "📅 1 มิถุนายน 2568",
    "🏁 OPEN",
  ]);
  assert.deepEqual(
    await page.locator("main section").nth(2).locator("a").evaluateAll((links) =>
      links.map((a) => `${a.getAttribute("href")} ${a.innerText.replace(/\s+/g, " ")}`),
    ),
    [
      "/register 📝 ลงทะเบียน เพิ่มข้อมูลนักกีฬา",
      "/score-board 🧮 กระดานคะแนน กรอกคะแนนแบบตาราง",
      "/handicap 📊 แฮนดิแคป คำนวณแฮนดิแคป",
      "/ranking 🏆 ผลการแข่งขัน/อันดับ ดูผลและการจัดอันดับ",
      "/awards 🎁 รางวัล Top 5 และเงินรางวัล",
      "/budget 💰 งบประมาณ คำนวณการจ่ายเงิน",
      "/help ℹ️ วิธีใช้ กฎและคำแนะนำ",
    ],
  );
  await page.screenshot({ path: join(artefacts, "dashboard.png") });

  // Switch: the banner follows at once, the counters only once all three answers are in: they
  // show the first tournament's figures, then the second's, and nothing in between.
  await page.evaluate(() => {
    const counters = document.querySelector("main section:nth-of-type(2)");
    window.__counterTexts = [counters.innerText];
    new MutationObserver(() => {
      if (counters.innerText !== window.__counterTexts.at(-1)) window.__counterTexts.push(counters.innerText);
    }).observe(counters, { subtree: true, childList: true, characterData: true });
  });
  await selector(page).selectOption({ label: "สนามสอง · เปิดหมวก" });
  await banner(page).locator("h2", { hasText: "สนามสอง" }).waitFor();
  release();
  await page.waitForFunction(() => document.querySelector("main section:nth-of-type(2)")?.innerText.includes("0 / 1"));
  const shown = await page.evaluate(() => window.__counterTexts.map((t) => t.split("\n")[0]));
  assert.deepEqual(shown, ["4", "1"]);
  assert.deepEqual(await counters(page), [
    "1 นักกีฬาทั้งหมด",
    "0 / 1 ชาย / หญิง",
    "1 วันแข่ง",
    "0 ใบคะแนนที่บันทึก",
    "2 ทัวร์นาเมนต์ทั้งหมด",
  ]);

  // The popover lies over the page; a picture of it for the eye.
  await page.getByRole("button", { name: "จัดการ" }).click();
  await page.screenshot({ path: join(artefacts, "tournament-bar.png") });
  await page.close();
});

test("a dashboard read that fails in part shows the lists it got and the failure of the other", async () => {
  const one = await session.invoke("create_tournament", { name: "สนามผิดพลาด", eventDate: null, venue: null, format: "hat" });
  await session.invoke("add_athlete", {
    tournamentId: one.id, name: "สมหญิง ดีใจ", age: 40, sex: "female", address: null, province: "ตาก",
    phone: null, idCard: null, matchType: "บุคคล", medicalCondition: "ไม่มี",
  });
  await session.invoke("set_gate_score", {
    tournamentId: one.id, athleteId: (await session.invoke("get_athletes", { tournamentId: one.id }))[0].id,
    matchDate: "2025-06-01", course: "B", gateNumber: 4, strokes: 2,
  });
  // The athletes and the cards come from the test host; the match days fail.
  const { page } = await openPage("/", {
    setup: (p) =>
      p.route(/\/invoke\/list_match_dates$/, (route) =>
        route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("อ่านวันแข่งไม่ได้") }),
      ),
  });
  await selector(page).selectOption({ label: "สนามผิดพลาด · เปิดหมวก" });
  await page.getByRole("alert").getByText("อ่านวันแข่งไม่ได้").waitFor();
  assert.deepEqual((await counters(page)).slice(0, 4), ["1 นักกีฬาทั้งหมด", "0 / 1 ชาย / หญิง", "- วันแข่ง", "1 ใบคะแนนที่บันทึก"]);
  await page.close();
});

test("a failed listing shows its text in the bar and keeps the stored tournament", async () => {
  const { page } = await openPage("/", {
    setup: (p) =>
      p.route("**/invoke/list_tournaments", (route) =>
        route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("อ่านโฟลเดอร์ไม่ได้ (os error 13)") }),
      ),
  });
  await page.evaluate((key) => window.localStorage.setItem(key, "kept-id"), CURRENT_TOURNAMENT_KEY);
  await page.reload();
  const failure = page.locator("main > div").first().getByText("อ่านโฟลเดอร์ไม่ได้ (os error 13)");
  await failure.waitFor();
  await page.getByText('ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง').waitFor();
  assert.equal(await stored(page), "kept-id");
  await page.close();
});
