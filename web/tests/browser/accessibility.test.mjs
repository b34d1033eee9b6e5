// Keyboard use and contrast against the test host: axe-core on every page with a filled
// tournament (and with a menu and the manage popover open), and where focus goes when a form,
// a popover, a menu or a rename closes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";
import { DEFAULT_BUCKETS, course } from "./score-fixture.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const DAY = "2026-03-01";
const SINGLE = "บุคคล";
const TEAM = "ทีม";
const PAIR = "คู่ผสม";
const LAPTOP = { width: 1366, height: 768 };

let session;
let tournamentId;

before(async () => {
  session = await openSession();
  tournamentId = await seedTournament(session.invoke);
});
after(async () => {
  await session?.close();
});

/**
 * An OPEN tournament that shows every kind of mark the pages have: a team, a pair, a group out
 * of range and players without a group, a tie, Gates in One, an unfinished card, practice
 * games, sponsors, a budget and a prize list.
 */
async function seedTournament(invoke) {
  const { id } = await invoke("create_tournament", {
    name: "ชิงถ้วยแสงแดด",
    eventDate: DAY,
    venue: "สนามกลาง",
    format: "open",
  });
  const add = async (name, sex, matchType) =>
    (
      await invoke("add_athlete", {
        tournamentId: id,
        name,
        age: 40,
        sex,
        address: null,
        province: "ลำปาง",
        phone: null,
        idCard: null,
        matchType,
        medicalCondition: "ไม่มี",
      })
    ).id;
  const men = [];
  for (const name of ["สมชาย ตีแม่น", "สมศักดิ์ ตีไกล", "ประยุทธ ช้าหน่อย", "วิชัย ใจเย็น"]) {
    men.push(await add(name, "male", `${SINGLE}, ${TEAM}`));
  }
  const women = [await add("สมหญิง ใจดี", "female", `${SINGLE}, ${PAIR}`), await add("มาลี ตีตรง", "female", SINGLE)];
  const pairMan = await add("ชาติชาย คู่หู", "male", PAIR);
  await invoke("save_team", { tournamentId: id, id: null, name: "ทีมลำปาง", matchType: TEAM, athleteIds: men });
  const pair = await invoke("save_team", {
    tournamentId: id,
    id: null,
    name: "คู่ที่ 1",
    matchType: PAIR,
    athleteIds: [pairMan, women[0]],
  });
  // Two men in a group of 3 to 5, the others without a group.
  const group = { startCourse: "A", startGate: 1, sex: "male", ageDivision: null, name: null, athleteIds: men.slice(0, 2) };
  await invoke("save_groups", { tournamentId: id, matchType: SINGLE, groups: [group] });

  await invoke("create_match_date", { tournamentId: id, matchDate: DAY });
  const card = (athleteId, gates, event = "", teamId = null) =>
    invoke("save_match_result", { tournamentId: id, athleteId, matchDate: DAY, event, teamId, gates });
  // สมชาย and สมศักดิ์ tie at 94, decided at gate 12 of course B; สมชาย holes gate 3 in one.
  await card(men[0], [...course("A", { 3: 1, 5: 8 }), ...course("B", { 12: 3, 11: 5 })]);
  await card(men[1], [...course("A", { 1: 2 }), ...course("B", { 12: 5, 11: 3 })]);
  await card(men[2], course("A").slice(0, 7));
  await card(women[0], [...course("A", { 1: 3 }), ...course("B")]);
  for (const [i, man] of men.entries()) await card(man, [...course("A"), ...course("B", { 2: 3 + i })], TEAM);
  await card(pairMan, [...course("A", { 4: 1 }), ...course("B")], PAIR, pair.id);
  for (const [athleteId, score] of [[men[0], 50], [men[1], 58], [women[0], 55]]) {
    await invoke("set_practice_score", { tournamentId: id, athleteId, roundNumber: 1, score });
  }

  await invoke("save_sponsors", {
    tournamentId: id,
    sponsors: [
      { name: "ร้านทองใจดี", amount: 30000 },
      { name: "บริษัทไม้งาม", amount: 0 },
    ],
  });
  await invoke("save_prize_config", {
    tournamentId: id,
    category: SINGLE,
    sponsorAmount: 20000,
    feePerPerson: 500,
    athleteCount: 6,
    buckets: DEFAULT_BUCKETS,
  });
  await invoke("save_prizes", {
    tournamentId: id,
    category: SINGLE,
    prizes: [
      { name: "ชนะเลิศ", amount: 3000, source: "budget", rankGroup: "male", rank: 1 },
      { name: "รองชนะเลิศ", amount: 9000, source: "budget", rankGroup: "male", rank: 2 },
      { name: "ถ้วยพิเศษ", amount: 0, source: "reserve", recipient: "" },
    ],
  });
  return id;
}

/** A page of the program at laptop size with the filled tournament current, at `path`. */
async function openPage(path) {
  const page = await session.context.newPage();
  await page.setViewportSize(LAPTOP);
  // The blinking Gate-in-One marker is read at full strength, as a system asking for reduced
  // motion shows it.
  await page.emulateMedia({ reducedMotion: "reduce" });
  await page.goto(session.host.url + "/");
  await session.selectTournament(page, tournamentId, path);
  return page;
}

/** The serious and critical findings of axe-core on the page as it is now, one line each. */
async function axeFindings(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((n) => ({ impact: n.impact, target: n.target.join(" "), summary: n.failureSummary })),
    }));
  });
  return violations.flatMap((v) =>
    v.nodes
      .filter((n) => ["serious", "critical"].includes(n.impact ?? v.impact))
      .map((n) => `${v.id} at ${n.target}: ${n.summary.replace(/\s+/g, " ")}`),
  );
}

// Each page: its sidebar link, its heading and a text that shows once its data has loaded.
const PAGES = [
  ["แดชบอร์ด", "ชิงถ้วยแสงแดด", "สนามกลาง"],
  ["ลงทะเบียน", "ลงทะเบียนนักกีฬา", "สมชาย ตีแม่น"],
  ["จัดกลุ่ม", "จัดกลุ่ม", "สมชาย ตีแม่น"],
  ["กระดานคะแนน", "กระดานคะแนน", "สมชาย ตีแม่น"],
  ["แฮนดิแคป", "แฮนดิแคป", "สมชาย ตีแม่น"],
  ["ผลการแข่งขัน/อันดับ", "การจัดอันดับ", "สมชาย ตีแม่น"],
  ["รางวัล", "รางวัล", "สมชาย ตีแม่น"],
  ["งบประมาณ", "งบประมาณและการจ่ายเงิน", "รวมกองสนับสนุน"],
  ["วิธีใช้", "วิธีใช้งาน", "วิธีใช้งาน"],
];

test("axe finds nothing serious on any page of a filled tournament, the display, a menu or the popover", async () => {
  const page = await openPage("/");
  const findings = [];
  const check = async (where) => findings.push(...(await axeFindings(page)).map((f) => `${where}: ${f}`));
  for (const [link, heading, loaded] of PAGES) {
    await page.locator("aside").getByRole("link", { name: link, exact: true }).click();
    await page.getByRole("heading", { name: heading, exact: true }).first().waitFor();
    await page.locator("main").getByText(loaded).first().waitFor();
    await check(link);
  }
  // The awards page's other two views.
  await page.locator("aside").getByRole("link", { name: "รางวัล", exact: true }).click();
  for (const view of ["✏️ สร้างรางวัล", "⛳ รางวัล Gate in One"]) {
    await page.getByRole("tab", { name: view }).click();
    await check(view);
  }
  await page.getByRole("button", { name: "Export ▾" }).click();
  await page.getByRole("menu").waitFor();
  await check("Export menu");
  await page.keyboard.press("Escape");
  await page.getByRole("button", { name: "จัดการ", exact: true }).click();
  await page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" }).waitFor();
  await check("manage popover");
  await page.close();

  const display = await session.context.newPage();
  await display.setViewportSize(LAPTOP);
  await display.emulateMedia({ reducedMotion: "reduce" });
  const query = new URLSearchParams({ view: "ranking-display", tournament: tournamentId, event: SINGLE });
  await display.goto(`${session.host.url}/?${query}`);
  await display.getByText("สมชาย ตีแม่น").first().waitFor();
  findings.push(...(await axeFindings(display)).map((f) => `display: ${f}`));
  await display.close();
  assert.deepEqual(findings, [], `axe-core:\n${findings.join("\n")}`);
});

const focused = (locator) => locator.evaluate((element) => element === document.activeElement);

test('"แก้ไข" on a registration row focuses the form\'s first field, and its cancels return to the row', async () => {
  const page = await openPage("/register");
  const main = page.locator("main");
  const cases = [
    // tab, row, first field, cancel button (the editing bar's or the form's)
    [/^แบบเดี่ยว/, "สมศักดิ์ ตีไกล", "ชื่อ-นามสกุล", 0],
    [/^แบบเดี่ยว/, "วิชัย ใจเย็น", "ชื่อ-นามสกุล", 1],
    [/^แบบทีม/, "ทีมลำปาง", "ชื่อทีม", 1],
  ];
  for (const [tab, name, field, cancel] of cases) {
    await main.getByRole("button", { name: tab }).click();
    const edit = main.locator("tr", { hasText: name }).getByRole("button", { name: "แก้ไข" });
    await edit.focus();
    await page.keyboard.press("Enter");
    await page.waitForFunction((label) => document.activeElement?.labels?.[0]?.textContent === label, field);
    assert.ok(await focused(main.getByLabel(field, { exact: true })), `${name}: the form's first field`);
    await main.getByRole("button", { name: "ยกเลิก" }).nth(cancel).focus();
    await page.keyboard.press("Enter");
    assert.ok(await focused(edit), `${name}: back on its row`);
  }
  await page.close();
});

test("closing the manage popover, ending a tournament edit, a menu or a group rename gives focus back to its opener", async () => {
  const page = await openPage("/groups");
  const manage = page.getByRole("button", { name: "จัดการ", exact: true });
  const popover = page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" });
  await manage.focus();
  await page.keyboard.press("Enter");
  await popover.getByRole("button", { name: "ปิด" }).focus();
  await page.keyboard.press("Enter");
  assert.equal(await popover.count(), 0);
  assert.ok(await focused(manage), "✕ returns to จัดการ");

  // An edit of a tournament row ends by its cancel and by saving; both return to its "แก้ไข".
  await manage.click();
  const rowEdit = popover.locator("li", { hasText: "ชิงถ้วยแสงแดด" }).getByRole("button", { name: "แก้ไข" });
  for (const end of ["ยกเลิก", "บันทึก"]) {
    await rowEdit.focus();
    await page.keyboard.press("Enter");
    const editName = popover.getByRole("textbox", { name: "ชื่อทัวร์นาเมนต์" }).nth(1);
    assert.ok(await focused(editName), "the edit name is focused");
    await popover.getByRole("button", { name: end, exact: true }).focus();
    await page.keyboard.press("Enter");
    await rowEdit.waitFor();
    await page.waitForFunction(() => document.activeElement?.textContent === "แก้ไข");
    assert.ok(await focused(rowEdit), `${end} returns to the row's แก้ไข`);
  }
  await popover.getByRole("button", { name: "ปิด" }).click();

  // A menu closed by Escape, with the focus on one of its items.
  const addMenu = page.getByRole("button", { name: "+ เพิ่มกลุ่มชาย ▾" });
  await addMenu.focus();
  await page.keyboard.press("Enter");
  await page.getByRole("menuitem").first().focus();
  await page.keyboard.press("Escape");
  assert.equal(await page.getByRole("menu").count(), 0);
  assert.ok(await focused(addMenu), "Escape returns to the menu's button");

  // A group rename ended by Enter (saved) and by Escape (dropped).
  await page.getByRole("button", { name: "แก้ชื่อกลุ่มชาย 1" }).focus();
  await page.keyboard.press("Enter");
  await page.keyboard.type("กลุ่มเช้า");
  await page.keyboard.press("Enter");
  const renamed = page.getByRole("button", { name: "แก้ชื่อกลุ่มเช้า" });
  await renamed.waitFor();
  assert.ok(await focused(renamed), "Enter returns to the edit button");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Escape");
  await renamed.waitFor();
  assert.ok(await focused(renamed), "Escape returns to the edit button");
  await page.close();
});

test("the main area scrolls by keyboard as soon as a page opens, also from a sidebar link", async () => {
  const page = await openPage("/help");
  await page.getByRole("heading", { name: "วิธีใช้งาน" }).waitFor();
  const scrollTop = () => page.locator("main").evaluate((main) => main.scrollTop);
  await page.keyboard.press("PageDown");
  await page.waitForFunction(() => document.querySelector("main").scrollTop > 0);
  await page.keyboard.press("Home");
  await page.waitForFunction(() => document.querySelector("main").scrollTop === 0);

  await page.locator("aside").getByRole("link", { name: "แดชบอร์ด" }).click();
  await page.locator("aside").getByRole("link", { name: "วิธีใช้" }).focus();
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { name: "วิธีใช้งาน" }).waitFor();
  assert.equal(await scrollTop(), 0);
  await page.keyboard.press("End");
  await page.waitForFunction(() => {
    const main = document.querySelector("main");
    return main.scrollTop > 0 && main.scrollTop + main.clientHeight >= main.scrollHeight - 1;
  });
  await page.close();
});

test("the athlete picker's list closes when Tab leaves the box", async () => {
  const page = await openPage("/register");
  await page.locator("main").getByRole("button", { name: /^แบบคู่/ }).click();
  await page.getByRole("textbox", { name: "สมาชิกคนที่ 1" }).focus();
  await page.getByRole("listbox", { name: "สมาชิกคนที่ 1" }).waitFor();
  await page.keyboard.type("สม");
  await page.keyboard.press("Tab");
  assert.equal(await page.getByRole("listbox", { name: "สมาชิกคนที่ 1" }).count(), 0);
  // The next slot's box has the focus, and opens its own list as focus does.
  assert.ok(await focused(page.getByRole("textbox", { name: "สมาชิกคนที่ 2" })));
  // The query typed before is dropped with the list.
  assert.equal(await page.getByRole("textbox", { name: "สมาชิกคนที่ 1" }).inputValue(), "");
  await page.close();
});
