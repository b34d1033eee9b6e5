// The registration page against the test host: athletes registered through the form (a taken
// name refused by the page and by the program), a pair and a team formed with the athlete
// picker, the picker starting a new search when typed into after a choice, and the page kept
// across a reload. Screenshots are kept in web/test-results/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession, pickMember } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session?.close();
});

const errorBox = (page) => page.getByRole("alert");
const athleteRows = (page) => page.locator("section").last().locator("tbody tr");
const rowNames = async (page) =>
  (await athleteRows(page).locator("td:nth-child(2)").allInnerTexts()).map((t) => t.trim());
// A field of the athlete form (the list's filters have labels of their own, "เพศ" among them).
const field = (page, label) => page.locator("form").getByLabel(label, { exact: true });

async function registerAthlete(page, { name, age, sex = "male", province, medical = "ไม่มี", phone = "" }) {
  await field(page, "ชื่อ-นามสกุล").fill(name);
  await field(page, "อายุ").fill(age);
  await field(page, "เพศ").selectOption(sex);
  await page.locator('input[name="province"]').fill(province);
  await page.locator('input[name="province"]').blur();
  await field(page, "เบอร์โทร (ไม่บังคับ)").fill(phone);
  await field(page, "โรคประจำตัว").fill(medical);
  await page.getByRole("button", { name: "บันทึกนักกีฬา" }).click();
}

test("registers athletes, refuses taken names and forms a pair and a team", async () => {
  const page = await session.newPage("/");
  await page.locator("aside nav a").first().waitFor();
  const tournament = await session.invoke("create_tournament", {
    name: "ชิงแชมป์ลำปาง",
    eventDate: "2026-01-10",
    venue: "สนามกลาง",
    format: "hat",
  });
  await session.selectTournament(page, tournament.id, "/register");

  await page.getByRole("heading", { name: "ลงทะเบียนนักกีฬา" }).waitFor();
  await page.getByText("ยังไม่มีนักกีฬาที่ลงประเภท บุคคล").waitFor();
  const tabs = await page
    .locator("main button.border-b-2")
    .evaluateAll((buttons) => buttons.map((b) => [b.firstChild.textContent, b.querySelector("span").textContent]));
  assert.deepEqual(tabs, [
    ["แบบเดี่ยว", "บุคคล"],
    ["แบบทีม", "ทีม 4-6 คน"],
    ["แบบคู่", "คู่ผสม 2 คน"],
  ]);

  // The page's own checks come first.
  await page.getByRole("button", { name: "บันทึกนักกีฬา" }).click();
  assert.equal(await errorBox(page).innerText(), 'กรุณากรอกชื่อ, อายุ, จังหวัด และโรคประจำตัว (ถ้าไม่มีให้ใส่ "ไม่มี")');
  await registerAthlete(page, { name: "สมชาย ใจดี", age: "4x5", province: "เชียง" });
  assert.equal(await errorBox(page).innerText(), 'ไม่พบจังหวัด "เชียง" — พิมพ์แล้วเลือกจากรายการ');
  assert.equal(await field(page, "อายุ").inputValue(), "45", "the age box keeps digits only");
  assert.equal(
    await page.locator('input[name="province"]').evaluate((box) => getComputedStyle(box).borderTopColor),
    "rgb(251, 191, 36)",
    "a province matching no name is boxed in amber",
  );

  // An alias becomes the canonical province when the box is left.
  await registerAthlete(page, { name: "  สมชาย \t ใจดี ", age: "45", province: "BKK", phone: "0812345678" });
  await page.getByRole("cell", { name: "สมชาย ใจดี" }).waitFor();
  assert.equal(await errorBox(page).count(), 0);
  const first = athleteRows(page).first();
  assert.deepEqual(
    (await first.locator("td").allInnerTexts()).slice(0, 8).map((t) => t.trim()),
    ["1", "สมชาย ใจดี", "45", "ชาย", "กรุงเทพมหานคร", "0812345678", "บุคคล", "ไม่มี"],
  );

  const others = [
    { name: "สมหญิง รักดี", age: "38", sex: "female", province: "จ.ลำปาง" },
    { name: "Anan Suk", age: "60", province: "โคราช" },
    { name: "มานี มีนา", age: "52", sex: "female", province: "ภูเก็ต" },
    { name: "ปิติ ชูใจ", age: "29", province: "อยุธยา" },
  ];
  for (const athlete of others) {
    await registerAthlete(page, athlete);
    await page.getByRole("cell", { name: athlete.name, exact: true }).waitFor();
  }
  assert.deepEqual(await rowNames(page), ["ปิติ ชูใจ", "มานี มีนา", "Anan Suk", "สมหญิง รักดี", "สมชาย ใจดี"]);
  await page.getByText("นักกีฬาที่ลง บุคคล (5)").waitFor();

  // A name that differs only in its blanks is refused by the page, naming the stored name.
  await registerAthlete(page, { name: " สมชาย   ใจดี", age: "50", province: "ตาก" });
  assert.equal(await errorBox(page).innerText(), 'มีชื่อ "สมชาย ใจดี" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ');
  assert.equal(await field(page, "ชื่อ-นามสกุล").inputValue(), " สมชาย   ใจดี", "the form keeps what was typed");

  // A name registered meanwhile from elsewhere is refused by the program with its own text.
  await session.invoke("add_athlete", {
    tournamentId: tournament.id,
    name: "ชูใจ ใหม่",
    age: 30,
    sex: "female",
    province: "ตาก",
    matchType: "บุคคล",
    medicalCondition: "ไม่มี",
  });
  await registerAthlete(page, { name: "ชูใจ  ใหม่", age: "31", sex: "female", province: "ตาก" });
  await errorBox(page).filter({ hasText: "ชูใจ ใหม่" }).waitFor();
  assert.equal(await errorBox(page).innerText(), 'มีชื่อ "ชูใจ ใหม่" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ');
  assert.equal(await athleteRows(page).count(), 5, "the refused athlete is not listed");

  // Pair tab: an unnamed pair is numbered automatically; its members gain the pair type.
  await page.getByRole("button", { name: /^แบบคู่/ }).click();
  await page.getByText("ยังไม่มีคู่").waitFor();
  assert.equal(await page.getByLabel("ชื่อคู่").getAttribute("placeholder"), "เว้นว่าง = คู่ที่ 1 (รันเลขให้เอง)");
  await pickMember(page, 0, "สมชาย");
  await page.getByRole("button", { name: "บันทึกคู่" }).click();
  assert.equal(await errorBox(page).innerText(), "คู่ผสม ต้องมีสมาชิก 2 คน (ตอนนี้เลือกไว้ 1 คน)");
  await pickMember(page, 1, "ลำปาง"); // by province: สมหญิง รักดี
  await page.getByRole("button", { name: "บันทึกคู่" }).click();
  const pairRow = page.locator("section").first().locator("tbody tr").first();
  await pairRow.getByText("คู่ที่ 1").waitFor();
  assert.match(await pairRow.innerText(), /สมชาย ใจดี \(ช\)\s+สมหญิง รักดี \(ญ\)/);
  await page.getByText("นักกีฬาที่ลง คู่ผสม (2)").waitFor();
  assert.equal(await page.getByLabel("ชื่อคู่").getAttribute("placeholder"), "เว้นว่าง = คู่ที่ 2 (รันเลขให้เอง)");

  // A pair member is not offered again for this type.
  const slot = page.locator("form ol > li").first().locator("input");
  await slot.click();
  await slot.fill("สมชาย");
  await page.getByText('ไม่พบนักกีฬาที่ตรงกับ "สมชาย"').waitFor();
  await slot.press("Escape");

  // Team tab: four to six members; a named team is saved and listed.
  await page.getByRole("button", { name: /^แบบทีม/ }).click();
  await page.getByText("ยังไม่มีทีม").waitFor();
  assert.equal(await page.locator("form ol > li").count(), 4);
  for (const [i, query] of ["Anan", "มานี", "ปิติ"].entries()) await pickMember(page, i, query);
  await page.getByLabel("ชื่อทีม").fill("ทีมรวมใจ");
  await page.getByRole("button", { name: "บันทึกทีม" }).click();
  assert.equal(await errorBox(page).innerText(), "ทีม ต้องมีสมาชิก 4-6 คน (ตอนนี้เลือกไว้ 3 คน)");
  await pickMember(page, 3, "ชูใจ");
  await page.getByRole("button", { name: "+ เพิ่มสมาชิก" }).click();
  await page.getByRole("button", { name: "+ เพิ่มสมาชิก" }).click();
  assert.equal(await page.locator("form ol > li").count(), 6);
  assert.equal(await page.getByRole("button", { name: "+ เพิ่มสมาชิก" }).count(), 0, "no more than six");
  await page.getByRole("button", { name: "บันทึกทีม" }).click();
  const teamRow = page.locator("section").first().locator("tbody tr").first();
  await teamRow.getByText("ทีมรวมใจ").waitFor();
  assert.equal(await errorBox(page).count(), 0);
  assert.match(await page.locator("section").first().locator("h2").innerText(), /^รายการทีม \(1\)$/);

  const teams = await session.invoke("get_teams", { tournamentId: tournament.id });
  assert.deepEqual(
    teams.map((t) => [t.name, t.matchType, t.members.map((m) => m.name)]),
    [
      ["ทีมรวมใจ", "ทีม", ["Anan Suk", "มานี มีนา", "ปิติ ชูใจ", "ชูใจ ใหม่"]],
      ["คู่ที่ 1", "คู่ผสม", ["สมชาย ใจดี", "สมหญิง รักดี"]],
    ],
  );
  // The page block scrolls inside the frame, so a tall window shows all of it.
  await page.setViewportSize({ width: 1280, height: 2000 });
  await page.screenshot({ path: join(artefacts, "register-team.png") });

  // The tab is kept per tournament across a reload; the lists come back from the program.
  await page.reload();
  await teamRow.getByText("ทีมรวมใจ").waitFor();
  await page.getByText("นักกีฬาที่ลง ทีม (4)").waitFor();

  // The individual tab, printed: the list with its signature column, without forms or actions.
  await page.getByRole("button", { name: /^แบบเดี่ยว/ }).click();
  await page.getByText("นักกีฬาที่ลง บุคคล (6)").waitFor();
  await page.screenshot({ path: join(artefacts, "register.png") });
  await page.emulateMedia({ media: "print" });
  assert.deepEqual(
    await page.locator("thead th").evaluateAll((cells) =>
      cells.filter((c) => getComputedStyle(c).display !== "none").map((c) => c.textContent),
    ),
    ["ลำดับ", "ชื่อ", "อายุ", "เพศ", "จังหวัด", "เบอร์โทร", "ประเภทแข่งขัน", "ลงชื่อ"],
  );
  await page.screenshot({ path: join(artefacts, "register-print.png") });
  await page.emulateMedia({ media: "screen" });

  // Editing keeps the athlete's own name and sends the ticked types.
  await athleteRows(page).filter({ hasText: "Anan Suk" }).getByRole("button", { name: "แก้ไข" }).click();
  await page.getByText('กำลังแก้ไขข้อมูลของ "Anan Suk"').waitFor();
  await field(page, "อายุ").fill("61");
  await page.getByRole("checkbox", { name: "คู่ผสม" }).check();
  await page.getByRole("button", { name: "บันทึกการแก้ไข" }).click();
  await page.getByText('กำลังแก้ไขข้อมูลของ "Anan Suk"').waitFor({ state: "detached" });
  const edited = athleteRows(page).filter({ hasText: "Anan Suk" });
  assert.deepEqual(
    (await edited.locator("td").allInnerTexts()).slice(2, 7).map((t) => t.replace(/\s+/g, " ").trim()),
    ["61", "ชาย", "นครราชสีมา", "-", "บุคคล ทีม คู่ผสม"],
  );

  // Deleting a pair asks first, naming its score cards.
  await page.getByRole("button", { name: /^แบบคู่/ }).click();
  const questions = [];
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void dialog.accept();
  });
  // A refused save leaves its text until the next successful action, here the delete.
  await page.getByRole("button", { name: "บันทึกคู่" }).click();
  await errorBox(page).waitFor();
  await page.locator("section").first().getByRole("button", { name: "ลบ" }).click();
  await page.getByText("ยังไม่มีคู่").waitFor();
  assert.equal(await errorBox(page).count(), 0);
  assert.deepEqual(questions, ['ลบ "คู่ที่ 1" ออกจากรายการ? (ตัวนักกีฬายังอยู่ครบ) ใบคะแนนของคู่นี้จะถูกลบด้วย']);
  await page.close();
});

test("typing after a choice in the athlete picker starts a new search", async () => {
  const page = await session.newPage("/");
  await page.locator("aside nav a").first().waitFor();
  const { id: tournamentId } = await session.invoke("create_tournament", {
    name: "ชิงแชมป์ตาก",
    eventDate: null,
    venue: null,
    format: "hat",
  });
  for (const name of ["ธนากร แก้วมณี", "วีระ ทองคำ"]) {
    await session.invoke("add_athlete", {
      tournamentId,
      name,
      age: 30,
      sex: "male",
      province: "ตาก",
      matchType: "ทีม",
      medicalCondition: "ไม่มี",
    });
  }
  await session.selectTournament(page, tournamentId, "/register");
  await page.getByRole("button", { name: /^แบบทีม/ }).click();
  // The picker offers only athletes that have loaded.
  await page.getByRole("cell", { name: "วีระ ทองคำ" }).waitFor();
  const slot = page.locator("form ol > li").first().locator("input");
  await pickMember(page, 0, "ธนากร");
  assert.equal(await slot.inputValue(), "ธนากร แก้วมณี");
  // Still in the box, the official types the next name.
  await slot.pressSequentially("วีระ");
  assert.equal(await slot.inputValue(), "วีระ");
  const offered = await page.locator("form ol [role=option]").allInnerTexts();
  assert.equal(offered.length, 1);
  assert.match(offered[0], /^วีระ ทองคำ \(ชาย\)/);
  await page.close();
});

test("a long list draws the rows near the screen; Tab goes on to the rows past them, which are drawn for it", async () => {
  const { tournamentId } = await session.tournamentOf(150);
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/register");
  const table = page.locator("table[aria-rowcount]");
  await table.locator("tbody tr[data-row-key]").first().waitFor();
  assert.equal(await table.getAttribute("aria-rowcount"), "151");
  const drawn = table.locator("tbody tr[data-row-key]");
  const count = await drawn.count();
  assert.ok(count < 150, `${count} rows drawn`);
  const last = Number(await drawn.last().getAttribute("aria-rowindex"));
  // From the last drawn row's delete button on, each Tab reaches the next row's edit button.
  await drawn.last().getByRole("button", { name: "ลบ" }).focus();
  for (let index = last + 1; index < last + 6; index++) {
    await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => ({
      text: document.activeElement.textContent,
      row: document.activeElement.closest("tr")?.getAttribute("aria-rowindex"),
    }));
    assert.deepEqual(focused, { text: "แก้ไข", row: String(index) });
    await page.keyboard.press("Tab");
  }
  await page.close();
});
