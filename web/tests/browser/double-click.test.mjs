// Save buttons double-clicked against the test host: every save runs once, whether the second
// click lands while the first save is still on its way (its answer held back here) or after a
// quick save has already emptied the form, and no false error shows. Registration (athlete,
// team, pair, age divisions), grouping, match days, budget, awards and the tournament bar.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openSession, pickMember, requestsSeen } from "./harness.mjs";

const SINGLE = "บุคคล";
const TEAM = "ทีม";
const PAIR = "คู่ผสม";

let session;
let tournamentId;

before(async () => {
  session = await openSession();
  ({ id: tournamentId } = await session.invoke("create_tournament", {
    name: "ชิงแชมป์ดับเบิลคลิก",
    eventDate: "2026-04-01",
    venue: "สนามกลาง",
    format: "hat",
  }));
  const athletes = [
    ["ทีมหนึ่ง ก", "male", TEAM],
    ["ทีมสอง ข", "male", TEAM],
    ["ทีมสาม ค", "female", TEAM],
    ["ทีมสี่ ง", "female", TEAM],
    ["คู่ชาย จ", "male", PAIR],
    ["คู่หญิง ฉ", "female", PAIR],
  ];
  for (const [name, sex, matchType] of athletes) {
    await session.invoke("add_athlete", {
      tournamentId,
      name,
      age: 40,
      sex,
      province: "ลำปาง",
      matchType,
      medicalCondition: "ไม่มี",
    });
  }
  await session.invoke("save_prize_config", {
    tournamentId,
    category: SINGLE,
    sponsorAmount: 0,
    feePerPerson: 100,
    athleteCount: 0,
    buckets: [],
  });
});
after(async () => {
  await session?.close();
});

async function openPage(path, heading) {
  const page = await session.context.newPage();
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.goto(session.host.url + "/");
  await session.selectTournament(page, tournamentId, path);
  await page.getByRole("heading", { name: heading, exact: true }).first().waitFor();
  page.on("dialog", (dialog) => void dialog.accept());
  return page;
}

/**
 * Double-clicks `target` with the pointer, holding back the answers to `command`. With
 * `quick`, the first save is answered and `settled` awaited before the second click comes, as
 * when the save ends within the double click; otherwise both clicks land while it is in
 * flight. Answers how many times the page sent `command`.
 */
async function doubleClick(page, target, command, settled, { quick = false } = {}) {
  let sent = 0;
  let answer;
  const held = new Promise((resolve) => (answer = resolve));
  const hold = async (route) => {
    sent += 1;
    await held;
    await route.continue();
  };
  await page.route(`**/invoke/${command}`, hold);
  // Where the pointer goes once the button is in view and has stopped moving.
  await target.click({ trial: true });
  const box = await target.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down({ clickCount: 1 });
  await page.mouse.up({ clickCount: 1 });
  if (quick) {
    answer();
    await settled();
  }
  await page.mouse.down({ clickCount: 2 });
  await page.mouse.up({ clickCount: 2 });
  await requestsSeen(page);
  answer();
  await settled();
  await requestsSeen(page);
  await page.unroute(`**/invoke/${command}`, hold);
  return sent;
}

const errorBox = (page) => page.getByRole("alert");
const field = (page, label) => page.locator("form").getByLabel(label, { exact: true });

async function fillAthlete(page, name) {
  await field(page, "ชื่อ-นามสกุล").fill(name);
  await field(page, "อายุ").fill("35");
  await page.locator('input[name="province"]').fill("ตาก");
  await page.locator('input[name="province"]').blur();
  await field(page, "โรคประจำตัว").fill("ไม่มี");
}

const storedAthletes = async (name) =>
  (await session.invoke("get_athletes", { tournamentId })).filter((a) => a.name === name);
const storedTeams = async (type) => (await session.invoke("get_teams", { tournamentId })).filter((t) => t.matchType === type);

test("registration: a double click stores one athlete, one team and one pair, and shows no error", async () => {
  const page = await openPage("/register", "ลงทะเบียนนักกีฬา");
  const emptied = () => page.waitForFunction(() => document.querySelector("form input")?.value === "");

  for (const [name, quick] of [
    ["ดับเบิล ในระหว่างบันทึก", false],
    ["ดับเบิล หลังบันทึกเสร็จ", true],
  ]) {
    await fillAthlete(page, name);
    const sent = await doubleClick(page, page.getByRole("button", { name: "บันทึกนักกีฬา" }), "add_athlete", emptied, { quick });
    assert.equal(sent, 1, name);
    assert.equal((await storedAthletes(name)).length, 1, name);
    assert.equal(await errorBox(page).count(), 0, `${name}: ${await errorBox(page).allInnerTexts()}`);
  }

  // A team, its save held back over both clicks, then one saved quickly.
  await page.getByRole("button", { name: /^แบบทีม/ }).click();
  for (const [name, quick] of [
    ["ทีมดับเบิล", false],
    ["ทีมดับเบิลเร็ว", true],
  ]) {
    for (const [i, query] of ["ทีมหนึ่ง", "ทีมสอง", "ทีมสาม", "ทีมสี่"].entries()) await pickMember(page, i, query);
    await page.getByLabel("ชื่อทีม").fill(name);
    const listed = () => page.locator("section").first().getByText(name).first().waitFor();
    const sent = await doubleClick(page, page.getByRole("button", { name: "บันทึกทีม" }), "save_team", listed, { quick });
    assert.equal(sent, 1, name);
    assert.equal((await storedTeams(TEAM)).length, 1, name);
    assert.equal(await errorBox(page).count(), 0, `${name}: ${await errorBox(page).allInnerTexts()}`);
    // The first team took the members; the second is another team of the same four.
    await session.invoke("delete_team", { tournamentId, id: (await storedTeams(TEAM))[0].id });
    await page.reload();
    await page.getByText(`รายการทีม (0)`).waitFor();
  }

  await page.getByRole("button", { name: /^แบบคู่/ }).click();
  await pickMember(page, 0, "คู่ชาย");
  await pickMember(page, 1, "คู่หญิง");
  const pairListed = () => page.locator("section").first().getByText("คู่ที่ 1").waitFor();
  assert.equal(await doubleClick(page, page.getByRole("button", { name: "บันทึกคู่" }), "save_team", pairListed), 1);
  assert.deepEqual(
    (await storedTeams(PAIR)).map((t) => t.name),
    ["คู่ที่ 1"],
  );
  assert.equal(await errorBox(page).count(), 0, String(await errorBox(page).allInnerTexts()));

  // The age divisions, asked first and answered yes.
  await page.getByRole("button", { name: "แก้ไข", exact: true }).first().click();
  await page.getByLabel("อายุที่แบ่งตัวที่ 1").fill("50");
  const divisionsSaved = () => page.getByText(/^ตอนนี้ใช้: /).waitFor();
  const divisionsButton = page.getByRole("button", { name: "บันทึก", exact: true });
  assert.equal(await doubleClick(page, divisionsButton, "save_age_divisions", divisionsSaved), 1);
  await page.getByText(/^ตอนนี้ใช้: /).waitFor();
  assert.equal(await page.getByRole("button", { name: "ยกเลิก" }).count(), 0, "the second click opened no editing again");
  await page.close();
});

test("grouping: a double click adds one group and deletes one group", async () => {
  const page = await openPage("/groups", "จัดกลุ่ม");
  await page.getByRole("button", { name: `จัด${PAIR}` }).click();
  const stored = async () => (await session.invoke("get_groups", { tournamentId })).filter((g) => g.matchType === PAIR);
  const cards = page.locator("[data-group-card]");
  const addGroup = page.getByRole("button", { name: "+ เพิ่มกลุ่ม", exact: true });

  const oneCard = () => cards.first().waitFor();
  assert.equal(await doubleClick(page, addGroup, "save_groups", oneCard), 1);
  assert.equal(await cards.count(), 1);
  assert.equal((await stored()).length, 1);

  // Two empty groups side by side: the second click of a double click on the first one's
  // "ลบกลุ่ม" would meet the other group's button moved into its place.
  await addGroup.click();
  await page.waitForFunction(() => document.querySelectorAll("[data-group-card]").length === 2);
  const removed = () => page.waitForFunction(() => document.querySelectorAll("[data-group-card]").length === 1);
  const deleteButton = cards.first().getByRole("button", { name: "ลบกลุ่ม" });
  assert.equal(await doubleClick(page, deleteButton, "save_groups", removed, { quick: true }), 1);
  assert.equal(await cards.count(), 1);
  for (let i = 0; i < 50 && (await stored()).length !== 1; i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal((await stored()).length, 1);
  await page.close();
});

test("match days, budget and awards: a double click saves once", async () => {
  const board = await openPage("/score-board", "กระดานคะแนน");
  await board.getByLabel("วันแข่งใหม่").fill("2026-04-02");
  const days = board.getByRole("combobox", { name: "วันแข่ง", exact: true });
  const dayAdded = () => days.locator('option[value="2026-04-02"]').waitFor({ state: "attached" });
  const addDay = board.getByRole("button", { name: "+ เพิ่มวันแข่ง" });
  assert.equal(await doubleClick(board, addDay, "create_match_date", dayAdded), 1);
  assert.equal(await board.getByRole("alert").count(), 0);
  assert.deepEqual(await session.invoke("list_match_dates", { tournamentId }), ["2026-04-02"]);
  await board.close();

  const budget = await openPage("/budget", "งบประมาณและการจ่ายเงิน");
  await budget.getByRole("button", { name: "+ เพิ่มผู้สนับสนุน" }).click();
  await budget.getByRole("textbox", { name: "ชื่อผู้สนับสนุน 1" }).fill("ร้านทองใจดี");
  await budget.getByRole("textbox", { name: "จำนวนเงินผู้สนับสนุน 1" }).fill("5000");
  const budgetSaved = () => budget.getByText("✓ บันทึกแล้ว").waitFor();
  const saveBudget = budget.getByRole("button", { name: "บันทึก", exact: true });
  assert.equal(await doubleClick(budget, saveBudget, "save_sponsors", budgetSaved), 1);
  await budget.close();

  const awards = await openPage("/awards", "รางวัล");
  await awards.getByRole("tab", { name: "✏️ สร้างรางวัล" }).click();
  await awards.getByRole("button", { name: "+ เพิ่มรางวัล" }).click();
  await awards.getByPlaceholder(/^เช่น ชนะเลิศ/).fill("ชนะเลิศ");
  const awardsSaved = () => awards.getByText("✓ บันทึกแล้ว").waitFor();
  const saveAwards = awards.getByRole("button", { name: "บันทึก", exact: true });
  assert.equal(await doubleClick(awards, saveAwards, "save_prizes", awardsSaved), 1);
  assert.equal((await session.invoke("get_prizes", { tournamentId })).length, 1);
  await awards.close();
});

test("the tournament bar: a double click creates one tournament and saves one edit", async () => {
  const page = await openPage("/", "ชิงแชมป์ดับเบิลคลิก");
  await page.getByRole("button", { name: "จัดการ" }).click();
  const box = page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" });
  await box.getByPlaceholder("ชื่อทัวร์นาเมนต์").first().fill("ชิงถ้วยกดสองที");
  const created = () => box.locator("li", { hasText: "ชิงถ้วยกดสองที" }).waitFor();
  const create = box.getByRole("button", { name: "+ สร้างทัวร์นาเมนต์" });
  assert.equal(await doubleClick(page, create, "create_tournament", created), 1);
  const named = async (name) => (await session.invoke("list_tournaments")).filter((t) => t.name === name);
  assert.equal((await named("ชิงถ้วยกดสองที")).length, 1);

  // The edit row closes after a quick save and bares the rows' buttons under the pointer.
  const questions = [];
  page.on("dialog", (dialog) => questions.push(dialog.message()));
  await box.locator("li", { hasText: "ชิงถ้วยกดสองที" }).getByRole("button", { name: "แก้ไข" }).click();
  await box.locator("li form").getByPlaceholder("ชื่อทัวร์นาเมนต์").fill("ชิงถ้วยแก้แล้ว");
  const edited = () => box.locator("li form").waitFor({ state: "detached" });
  const save = box.locator("li form").getByRole("button", { name: "บันทึก" });
  assert.equal(await doubleClick(page, save, "update_tournament", edited, { quick: true }), 1);
  assert.equal((await named("ชิงถ้วยแก้แล้ว")).length, 1);
  assert.deepEqual(questions, []);
  assert.equal(await box.locator("li form").count(), 0, "no row went back into editing");
  await page.close();
});
