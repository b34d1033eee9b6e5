// The grouping page against the test host: players grouped by hand and kept across a reload,
// saves sent one at a time with a failed save going back to the stored groups, and the printed
// score cards and sign-in sheet (print-media screenshots kept in web/test-results/).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession, requestsSeen } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

const SINGLE = "บุคคล";
const PAIR = "คู่ผสม";

let session;
let page;
let tournamentId;
const ids = {};

const ATHLETES = [
  ["สมชาย ใจดี", 45, "male", "ชลบุรี", SINGLE],
  ["ประเสริฐ ทองดี", 60, "male", "ระยอง", SINGLE],
  ["วิชัย สุขสม", 38, "male", "จันทบุรี", SINGLE],
  ["อนันต์ ศรีสุข", 52, "male", "ตราด", SINGLE],
  ["สมศรี มีสุข", 41, "female", "ชลบุรี", `${SINGLE}, ${PAIR}`],
  ["มาลี ดอกไม้", 57, "female", "ระยอง", SINGLE],
  ["ธนา รักดี", 33, "male", "ชลบุรี", PAIR],
  ["ชาติชาย กล้าหาญ", 48, "male", "ตราด", PAIR],
  ["วันดี งามตา", 44, "female", "ตราด", PAIR],
];

before(async () => {
  session = await openSession();
  page = await session.newPage("/");
  const tournament = await session.invoke("create_tournament", {
    name: "ชิงแชมป์จังหวัด",
    eventDate: "2026-03-15",
    venue: "สนามกลาง",
    format: "hat",
  });
  tournamentId = tournament.id;
  await session.invoke("set_start_course", { tournamentId, sex: "female", course: "B" });
  for (const [name, age, sex, province, matchType] of ATHLETES) {
    const athlete = await session.invoke("add_athlete", {
      tournamentId,
      name,
      age,
      sex,
      address: null,
      province,
      phone: null,
      idCard: null,
      matchType,
      medicalCondition: "ไม่มี",
    });
    ids[name] = athlete.id;
  }
  for (const [name, members] of [
    ["คู่ที่ 1", ["สมศรี มีสุข", "ธนา รักดี"]],
    ["คู่ที่ 2", ["ชาติชาย กล้าหาญ", "วันดี งามตา"]],
  ]) {
    await session.invoke("save_team", {
      tournamentId,
      id: null,
      name,
      matchType: PAIR,
      athleteIds: members.map((m) => ids[m]),
    });
  }
  await session.selectTournament(page, tournamentId, "/groups");
  await page.getByRole("heading", { name: "จัดกลุ่ม" }).waitFor();
});
after(async () => {
  await session?.close();
});

const card = (name) => page.locator(`[data-group-card="${name}"]`);
const memberNames = (name) => card(name).locator("ol > li b").allInnerTexts();
const errorBox = () => page.locator(".bg-red-50");

// Waits until the program holds exactly these groups of a type (saves are sent in the background).
async function storedGroups(type, expected) {
  let last;
  for (let i = 0; i < 50; i++) {
    const all = await session.invoke("get_groups", { tournamentId });
    last = all
      .filter((g) => g.matchType === type)
      .map((g) => ({ ...g, athleteIds: g.athleteIds.map((id) => Object.keys(ids).find((n) => ids[n] === id)) }));
    if (JSON.stringify(last) === JSON.stringify(expected)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(last, expected);
}

async function addPlayer(groupName, query) {
  const picker = card(groupName).getByPlaceholder("+ พิมพ์ชื่อเพื่อเพิ่มเข้ากลุ่ม...");
  await picker.click();
  await picker.fill(query);
  await card(groupName).getByRole("listbox").getByRole("option").first().waitFor();
  await picker.press("Enter");
  await card(groupName).locator("ol > li b", { hasText: query }).waitFor();
}

test("players grouped on the page are stored with every edit and shown again after a reload", async () => {
  await page.getByRole("button", { name: "+ เพิ่มกลุ่มชาย ▾" }).click();
  await page.getByRole("menuitem", { name: /ทุกช่วงอายุ/ }).click();
  await card("กลุ่มชาย 1").waitFor();
  for (const name of ["สมชาย", "ประเสริฐ", "วิชัย"]) await addPlayer("กลุ่มชาย 1", name);
  await card("กลุ่มชาย 1").getByRole("button", { name: "เลื่อนลง" }).first().click();
  assert.deepEqual(await memberNames("กลุ่มชาย 1"), ["ประเสริฐ ทองดี", "สมชาย ใจดี", "วิชัย สุขสม"]);

  await page.getByRole("button", { name: "แก้ชื่อกลุ่มชาย 1" }).click();
  await page.getByRole("textbox", { name: "ชื่อกลุ่ม" }).fill("  สายเช้า ");
  await page.getByRole("textbox", { name: "ชื่อกลุ่ม" }).press("Enter");
  await card("สายเช้า").waitFor();
  await page.getByRole("button", { name: "แก้ชื่อสายเช้า" }).click();
  await page.getByRole("textbox", { name: "ชื่อกลุ่ม" }).fill("ไม่เอา");
  await page.getByRole("textbox", { name: "ชื่อกลุ่ม" }).press("Escape");
  await card("สายเช้า").waitFor();

  // The women's group starts on the women's start course; its division limits the candidates.
  await page.getByRole("button", { name: "+ เพิ่มกลุ่มหญิง ▾" }).click();
  await page.getByRole("menuitem", { name: /รุ่นอายุ 54 ปีลงมา/ }).click();
  await addPlayer("กลุ่มหญิง 1", "สม");
  await card("กลุ่มหญิง 1").getByText("นักกีฬาหญิงรุ่นอายุ 54 ปีลงมามีกลุ่มครบแล้ว").waitFor();
  assert.match(
    await page.locator("p", { hasText: "จัดแล้ว" }).first().innerText(),
    /^จัดแล้ว 4 \/ 6 คน · 2 กลุ่ม \(กลุ่มละ 3-5 คน\) · 1 กลุ่มจำนวนคนยังไม่อยู่ในช่วง 3-5 คน$/,
  );

  await page.getByRole("button", { name: /^จัดคู่ผสม/ }).click();
  await page.getByRole("button", { name: "+ เพิ่มกลุ่ม", exact: true }).click();
  await card("กลุ่ม 1")
    .getByRole("combobox", { name: "เพิ่มคู่เข้ากลุ่ม" })
    .selectOption({ label: "คู่ที่ 1 — ธนา รักดี / สมศรี มีสุข" });
  await card("กลุ่ม 1").getByText("ธนา รักดี").waitFor();

  const men = {
    matchType: SINGLE,
    groupNumber: 1,
    startCourse: "A",
    startGate: 1,
    sex: "male",
    ageDivision: null,
    name: "สายเช้า",
    athleteIds: ["ประเสริฐ ทองดี", "สมชาย ใจดี", "วิชัย สุขสม"],
  };
  const women = {
    matchType: SINGLE,
    groupNumber: 2,
    startCourse: "B",
    startGate: 1,
    sex: "female",
    ageDivision: "u54",
    name: null,
    athleteIds: ["สมศรี มีสุข"],
  };
  await storedGroups(SINGLE, [men, women]);
  await storedGroups(PAIR, [
    {
      matchType: PAIR,
      groupNumber: 1,
      startCourse: "A",
      startGate: 1,
      sex: null,
      ageDivision: null,
      name: null,
      athleteIds: ["ธนา รักดี", "สมศรี มีสุข"],
    },
  ]);

  await page.reload();
  // The chosen tab is kept too.
  await card("กลุ่ม 1").waitFor();
  assert.deepEqual(await memberNames("กลุ่ม 1"), ["ธนา รักดี", "สมศรี มีสุข"]);
  await page.getByRole("button", { name: /^จัดกลุ่มแข่ง/ }).click();
  assert.deepEqual(await memberNames("สายเช้า"), ["ประเสริฐ ทองดี", "สมชาย ใจดี", "วิชัย สุขสม"]);
  assert.deepEqual(await memberNames("กลุ่มหญิง 1"), ["สมศรี มีสุข"]);
  assert.equal(await page.getByRole("button", { name: /^จัดกลุ่มแข่ง/ }).innerText(), "จัดกลุ่มแข่ง2 กลุ่ม");
});

test("saves go out one at a time, and a failed save shows its text and goes back to the stored groups", async () => {
  const sent = [];
  // Calls by number (from 1) that wait for the test, and the ones that fail.
  const gates = new Map();
  const hold = (n) => {
    let open;
    gates.set(n, new Promise((r) => (open = r)));
    return open;
  };
  const failing = new Set([3]);
  const releaseFirst = hold(1);
  const releaseThird = hold(3);
  await page.route("**/invoke/save_groups", async (route) => {
    const body = JSON.parse(route.request().postData());
    sent.push(body.groups.map((g) => g.athleteIds.length));
    const n = sent.length;
    await gates.get(n);
    if (failing.has(n)) {
      await route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("เกทเริ่มไม่ถูกต้อง (0)") });
      return;
    }
    await route.continue();
  });

  await addPlayer("สายเช้า", "อนันต์"); // held
  await card("สายเช้า").getByRole("button", { name: "เอาออกจากกลุ่ม" }).first().click();
  assert.deepEqual(await memberNames("สายเช้า"), ["สมชาย ใจดี", "วิชัย สุขสม", "อนันต์ ศรีสุข"]);
  await requestsSeen(page);
  assert.deepEqual(sent, [[4, 1]], "the second save waits for the first answer");
  releaseFirst();
  await storedGroups(SINGLE, [
    {
      matchType: SINGLE,
      groupNumber: 1,
      startCourse: "A",
      startGate: 1,
      sex: "male",
      ageDivision: null,
      name: "สายเช้า",
      athleteIds: ["สมชาย ใจดี", "วิชัย สุขสม", "อนันต์ ศรีสุข"],
    },
    {
      matchType: SINGLE,
      groupNumber: 2,
      startCourse: "B",
      startGate: 1,
      sex: "female",
      ageDivision: "u54",
      name: null,
      athleteIds: ["สมศรี มีสุข"],
    },
  ]);
  assert.deepEqual(sent, [
    [4, 1],
    [3, 1],
  ]);

  await card("สายเช้า").getByRole("combobox").first().selectOption("B"); // held, then refused
  await card("สายเช้า").getByRole("button", { name: "เอาออกจากกลุ่ม" }).first().click();
  assert.deepEqual(await memberNames("สายเช้า"), ["วิชัย สุขสม", "อนันต์ ศรีสุข"]);
  await requestsSeen(page);
  assert.equal(sent.length, 3);
  releaseThird();
  await errorBox().getByText("เกทเริ่มไม่ถูกต้อง (0)").waitFor();
  assert.deepEqual(await memberNames("สายเช้า"), ["สมชาย ใจดี", "วิชัย สุขสม", "อนันต์ ศรีสุข"]);
  assert.equal(await card("สายเช้า").getByRole("combobox").first().inputValue(), "A");
  // The failure is shown once the chain has passed the edit queued behind it.
  await requestsSeen(page);
  assert.equal(sent.length, 3, "the edit queued behind the failed save is dropped");

  await card("สายเช้า").getByRole("button", { name: "เลื่อนขึ้น" }).last().click();
  await errorBox().waitFor({ state: "detached" });
  await page.unroute("**/invoke/save_groups");
  assert.deepEqual(await memberNames("สายเช้า"), ["สมชาย ใจดี", "อนันต์ ศรีสุข", "วิชัย สุขสม"]);
});

// Presses a print button with the print dialog stood in for: the print lasts, its sheets drawn,
// until endPrint. Answers the title the print was given.
async function startPrint(button) {
  await page.evaluate(() => {
    window.__TALLYROOK_TEST_PRINT__ = () => {
      window.__printedTitle = document.title;
      return new Promise((resolve) => (window.__endPrint = resolve));
    };
  });
  await page.getByRole("button", { name: button }).click();
  await page.waitForFunction(() => window.__printedTitle !== undefined);
  return page.evaluate(() => {
    const title = window.__printedTitle;
    delete window.__printedTitle;
    return title;
  });
}

// The print dialog closes: the page takes its sheets away.
async function endPrint() {
  await page.evaluate(() => {
    window.__endPrint?.();
    delete window.__TALLYROOK_TEST_PRINT__;
  });
  await page.locator("[data-print-mode]").waitFor({ state: "detached" });
}

test("the score cards print two A4 landscape sheets per group, each fitting its page", async () => {
  assert.equal(await startPrint("🖨️ ใบบันทึกคะแนน"), "ชิงแชมป์จังหวัด - ใบบันทึกคะแนน บุคคล");
  await page.emulateMedia({ media: "print" });
  const sheets = page.locator("[data-score-card-sheet]");
  assert.equal(await sheets.count(), 4);
  const first = sheets.first();
  const text = await first.innerText();
  assert.match(text, /ใบบันทึกคะแนนการแข่งขันวู้ดบอล ชิงแชมป์จังหวัด ณ สนามกลาง/);
  assert.match(text, /แผ่นที่ 1\/2/);
  assert.match(text, /คอร์ส A/);
  assert.match(await sheets.nth(1).innerText(), /รวม 2 คอร์ส/);
  // The women's group starts on course B: its first sheet is course B.
  assert.match(await sheets.nth(2).innerText(), /คอร์ส B[\s\S]*แผ่นที่ 1\/2/);

  const geometry = await first.evaluate((sheet) => {
    const px = (mm) => (mm * 96) / 25.4;
    const box = sheet.getBoundingClientRect();
    const table = sheet.querySelector("table").getBoundingClientRect();
    const footerElement = sheet.querySelector("footer");
    const footer = footerElement.getBoundingClientRect();
    return {
      width: box.width / px(1),
      height: box.height / px(1),
      tableEnd: (table.bottom - box.top) / px(1),
      footerTop: (footer.top - box.top) / px(1),
      rows: sheet.querySelectorAll("tbody tr").length,
      columns: sheet.querySelectorAll("thead th").length,
      signatures: footerElement.children.length,
    };
  });
  assert.ok(Math.abs(geometry.width - 285) < 0.5 && Math.abs(geometry.height - 198) < 0.5, JSON.stringify(geometry));
  assert.ok(geometry.tableEnd <= geometry.footerTop, JSON.stringify(geometry));
  assert.deepEqual([geometry.rows, geometry.columns, geometry.signatures], [5, 15, 7]);
  await first.screenshot({ path: join(artefacts, "groups-score-card.png") });

  // On paper: one page per sheet.
  const pdf = await page.pdf({
    path: join(artefacts, "groups-score-cards.pdf"),
    preferCSSPageSize: true,
    printBackground: true,
  });
  const pages = pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g) ?? [];
  assert.equal(pages.length, 4);
  await page.emulateMedia({ media: "screen" });
  await endPrint();
});

test("the sign-in sheet prints one block per sex with a line to sign on", async () => {
  assert.equal(await startPrint("🖨️ ใบลงทะเบียนผู้มาแข่งขัน"), "ชิงแชมป์จังหวัด - ใบลงทะเบียนผู้มาแข่งขัน จัดกลุ่มแข่ง");
  await page.emulateMedia({ media: "print" });
  const sheet = page.locator('[data-print-mode="sign-in"]');
  const blocks = sheet.locator("[data-sign-in-block]");
  assert.equal(await blocks.count(), 2);
  const men = await blocks.first().innerText();
  assert.match(men, /ใบลงทะเบียนผู้มาแข่งขัน — บุคคล ชาย/);
  assert.match(men, /วันที่ 15 มีนาคม 2569 · 1 กลุ่ม · 3 คน/);
  assert.deepEqual(await blocks.first().locator("thead th").allInnerTexts(), [
    "กลุ่ม",
    "ที่",
    "ชื่อ-สกุล",
    "จังหวัด",
    "ลายมือชื่อ",
  ]);
  assert.equal(await blocks.nth(1).evaluate((b) => getComputedStyle(b).breakBefore), "page");
  // Nothing else of the page prints meanwhile.
  assert.equal(await page.locator("table[data-export-title]").first().isVisible(), false);
  await sheet.screenshot({ path: join(artefacts, "groups-sign-in.png") });
  await page.emulateMedia({ media: "screen" });
  await endPrint();
});

test("one End on a freshly opened page of 206 groups shows the last group, at both window widths", async () => {
  const { tournamentId: many, athletes } = await session.tournamentOf(824, (i) => ({ sex: i % 2 ? "female" : "male" }));
  const groups = ["male", "female"].flatMap((sex) => {
    const members = athletes.filter((a) => a.sex === sex).map((a) => a.id);
    return Array.from({ length: members.length / 4 }, (_, g) => ({
      startCourse: "A", startGate: 1, sex, ageDivision: null, name: null, athleteIds: members.slice(4 * g, 4 * g + 4),
    }));
  });
  await session.invoke("save_groups", { tournamentId: many, matchType: SINGLE, groups });
  const long = await session.newPage("/");
  for (const width of [1366, 1024]) {
    await long.setViewportSize({ width, height: 768 });
    await session.selectTournament(long, many, "/groups");
    await long.locator('[data-group-card="กลุ่มชาย 1"]').waitFor();
    await long.keyboard.press("End");
    // Until the page has stood still a few frames.
    const shown = await long.evaluate(async () => {
      const main = document.querySelector("main");
      for (let still = 0, top = -1; still < 5; ) {
        await new Promise((r) => requestAnimationFrame(r));
        still = main.scrollTop === top ? still + 1 : 0;
        top = main.scrollTop;
      }
      const view = main.getBoundingClientRect();
      return {
        atEnd: main.scrollTop >= main.scrollHeight - main.clientHeight - 1,
        cards: [...document.querySelectorAll("[data-group-card]")]
          .filter((c) => c.getBoundingClientRect().bottom > view.top && c.getBoundingClientRect().top < view.bottom)
          .map((c) => c.dataset.groupCard),
      };
    });
    assert.ok(shown.atEnd, `at ${width} px`);
    assert.ok(shown.cards.includes("กลุ่มหญิง 103"), `at ${width} px: ${shown.cards}`);
  }
  await long.close();
});
