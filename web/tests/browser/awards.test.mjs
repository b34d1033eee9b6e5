// The budget and awards pages against the test host: the budget edited with its unsaved marks,
// saved in order and read back after a reload; a prize list made from a built-in formula and the
// winners of scores entered through the score commands, a tie among them, with the printed
// announcement; the day's Gate-in-One list laid out in a wide and a narrow window; a formula
// imported from the template workbook; and a change of tournament while the awards page holds
// unsaved work and a load is in flight. Screenshots at 1366 x 768 and the announcement in print
// media are kept in build/test-artefacts/.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";
import { DEFAULT_BUCKETS, course } from "./score-fixture.mjs";

const artefacts = resolve(import.meta.dirname, "../../../build/test-artefacts");
mkdirSync(artefacts, { recursive: true });

const DAY = "2026-03-01";
const SINGLE = "บุคคล";
const TEAM = "ทีม";
const LAPTOP = { width: 1366, height: 768 };

let session;
let outDir;

before(async () => {
  session = await openSession();
  outDir = mkdtempSync(join(tmpdir(), "tallyrook-awards-"));
});
after(async () => {
  await session?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

async function newTournament(name) {
  const tournament = await session.invoke("create_tournament", { name, eventDate: DAY, venue: "สนามกลาง", format: "hat" });
  return tournament.id;
}

async function addAthlete(tournamentId, name, sex, matchType) {
  const athlete = await session.invoke("add_athlete", {
    tournamentId,
    name,
    age: 40,
    sex,
    address: null,
    province: "ลำปาง",
    phone: null,
    idCard: null,
    matchType,
    medicalCondition: "ไม่มี",
  });
  return athlete.id;
}

/** The commands the page sends, each with its arguments, in order. */
function recordCommands(page) {
  const sent = [];
  page.on("request", (request) => {
    const m = /\/invoke\/([^?]+)$/.exec(request.url());
    if (m) sent.push({ name: decodeURIComponent(m[1]), args: JSON.parse(request.postData() || "{}") });
  });
  return sent;
}

async function openPage(tournamentId, path, heading) {
  const page = await session.context.newPage();
  await page.setViewportSize(LAPTOP);
  await page.goto(session.host.url + "/");
  await session.selectTournament(page, tournamentId, path);
  await page.getByRole("heading", { name: heading, exact: true }).first().waitFor();
  return page;
}

test("the budget: sponsors and shares edited with unsaved marks, saved in order and read back", async () => {
  const id = await newTournament("ชิงถ้วยงบประมาณ");
  for (const [name, sex] of [["ชายหนึ่ง", "male"], ["ชายสอง", "male"], ["หญิงหนึ่ง", "female"], ["หญิงสอง", "female"]]) {
    await addAthlete(id, name, sex, `${SINGLE}, ${TEAM}`);
  }
  const page = await openPage(id, "/budget", "งบประมาณและการจ่ายเงิน");
  const sent = recordCommands(page);
  const unsaved = page.getByText(/^ยังไม่บันทึก: /);

  for (const [i, [name, amount]] of [["ร้านทองใจดี", "30000"], ["บริษัทไม้งาม", "2o0000"]].entries()) {
    await page.getByRole("button", { name: "+ เพิ่มผู้สนับสนุน" }).click();
    await page.getByRole("textbox", { name: `ชื่อผู้สนับสนุน ${i + 1}` }).fill(name);
    await page.getByRole("textbox", { name: `จำนวนเงินผู้สนับสนุน ${i + 1}` }).fill(amount);
  }
  // The amount box keeps digits only.
  assert.equal(await page.getByRole("textbox", { name: "จำนวนเงินผู้สนับสนุน 2" }).inputValue(), "20000");
  assert.equal(await unsaved.textContent(), "ยังไม่บันทึก: ผู้สนับสนุน");

  await page.getByRole("textbox", { name: `ทุนสนับสนุน ${SINGLE}` }).fill("20000");
  await page.getByRole("textbox", { name: `ทุนสนับสนุน ${TEAM}` }).fill("10000");
  const split = page.locator('table[data-export-title="แบ่งเงินสนับสนุน"]');
  const remainingRow = split.locator("tfoot tr").nth(1);
  assert.deepEqual(await remainingRow.locator("td").allInnerTexts(), ["ยังไม่ได้แบ่ง", "20,000", "", ""]);
  await split.locator("tr", { hasText: TEAM }).getByRole("button", { name: "+ ใส่ที่เหลือ" }).click();
  assert.equal(await page.getByRole("textbox", { name: `ทุนสนับสนุน ${TEAM}` }).inputValue(), "30000");
  assert.deepEqual((await remainingRow.locator("td").allInnerTexts()).slice(0, 2), ["ยังไม่ได้แบ่ง", "0"]);
  assert.match(await remainingRow.getAttribute("class"), /green/);

  await page.getByLabel(/^ค่าสมัครต่อคน \(บาท\)/).fill("500");
  await page.getByText(`รวมเงินของประเภท ${SINGLE}`).waitFor();
  assert.equal(await unsaved.textContent(), `ยังไม่บันทึก: ผู้สนับสนุน, ${SINGLE}, ${TEAM}`);
  const tab = page.getByRole("button", { name: new RegExp(`^${SINGLE}`) }).first();
  assert.equal(await tab.innerText(), `${SINGLE}4 คน•`);
  await page.screenshot({ path: join(artefacts, "budget-unsaved.png") });

  // Leaving the page and coming back keeps the edits, still unsaved.
  await page.getByRole("link", { name: "รางวัล", exact: true }).first().click();
  await page.getByRole("heading", { name: "รางวัล", exact: true }).waitFor();
  await page.getByRole("link", { name: "งบประมาณ", exact: true }).first().click();
  assert.equal(await unsaved.textContent(), `ยังไม่บันทึก: ผู้สนับสนุน, ${SINGLE}, ${TEAM}`);

  sent.length = 0;
  await page.getByRole("button", { name: "บันทึก", exact: true }).click();
  await page.getByText("✓ บันทึกแล้ว").waitFor();
  const saves = sent.filter((c) => c.name.startsWith("save_"));
  assert.deepEqual(
    saves.map((c) => [c.name, c.args.category ?? null]),
    [["save_sponsors", null], ["save_prize_config", SINGLE], ["save_prize_config", TEAM]],
  );
  assert.deepEqual(saves[0].args.sponsors, [
    { name: "ร้านทองใจดี", amount: 30000 },
    { name: "บริษัทไม้งาม", amount: 20000 },
  ]);
  assert.deepEqual(
    [saves[1].args.sponsorAmount, saves[1].args.feePerPerson, saves[1].args.athleteCount, saves[1].args.buckets],
    [20000, 500, 4, DEFAULT_BUCKETS],
  );

  await page.reload();
  await page.getByRole("textbox", { name: "ชื่อผู้สนับสนุน 2" }).waitFor();
  assert.equal(await page.getByRole("textbox", { name: "ชื่อผู้สนับสนุน 2" }).inputValue(), "บริษัทไม้งาม");
  assert.equal(await page.getByRole("textbox", { name: `ทุนสนับสนุน ${TEAM}` }).inputValue(), "30000");
  assert.equal(await page.getByLabel(/^ค่าสมัครต่อคน \(บาท\)/).inputValue(), "500");
  const pot = page.locator("section", { hasText: `กองเงิน ${SINGLE}` });
  assert.match(await pot.innerText(), /รวมเงินของประเภท บุคคล\s*22,000/);
  assert.equal(await unsaved.count(), 0);
  const [stored] = await session.invoke("list_prize_configs", { tournamentId: id, primaryCategory: SINGLE });
  assert.deepEqual([stored.category, stored.registrationFeeTotal], [SINGLE, 2000]);
  await page.screenshot({ path: join(artefacts, "budget-saved.png"), fullPage: true });
  await page.close();
});

test("the awards: a list from a built-in formula, the winners of the day with a tie, and the printed announcement", async () => {
  const id = await newTournament("ชิงถ้วยรางวัล");
  await session.invoke("create_match_date", { tournamentId: id, matchDate: DAY });
  const card = async (name, sex, a, b) => {
    const athleteId = await addAthlete(id, name, sex, SINGLE);
    await session.invoke("save_match_result", {
      tournamentId: id,
      athleteId,
      matchDate: DAY,
      event: "",
      teamId: null,
      gates: [...course("A", a), ...course("B", b)],
    });
    return athleteId;
  };
  // สมชาย and สมศักดิ์ tie at 94, separated at gate 12 of course B; สมชาย's Gate in One at A3 is
  // entered gate by gate.
  const somchai = await card("สมชาย ตีแม่น", "male", { 5: 5 }, { 12: 3, 11: 5 });
  await session.invoke("set_gate_score", {
    tournamentId: id,
    athleteId: somchai,
    matchDate: DAY,
    event: "",
    teamId: null,
    course: "A",
    gateNumber: 3,
    strokes: 1,
  });
  await card("สมศักดิ์ ตีไกล", "male", { 1: 2 }, { 12: 5, 11: 3 });
  await card("ประยุทธ ช้าหน่อย", "male", {}, {});
  await card("สมหญิง ใจดี", "female", { 1: 3 }, {});
  await card("มาลี ตีตรง", "female", {}, { 1: 5 });
  // 5 entrants, fee 500, sponsor share 10,000: pot 12,500; men's prize money 3,000, refund 500 each.
  await session.invoke("save_prize_config", {
    tournamentId: id,
    category: SINGLE,
    sponsorAmount: 10000,
    feePerPerson: 500,
    athleteCount: 5,
    buckets: DEFAULT_BUCKETS,
  });

  const page = await openPage(id, "/awards", "รางวัล");
  await page.getByRole("tab", { name: "✏️ สร้างรางวัล" }).click();
  await page.getByRole("button", { name: "สร้างจากสูตร ▾" }).click();
  await page.getByRole("menuitem", { name: /^🏆 Top 5 ชาย/ }).click();
  const amounts = await page.getByRole("textbox", { name: /^จำนวนเงิน \d/ }).evaluateAll((inputs) => inputs.map((i) => i.value));
  assert.deepEqual(amounts, ["1040", "780", "500", "360", "300"]); // 35, 26, 17, 12, 10 % of 3,000 in steps of 20
  assert.equal(await page.getByText(/^ยังไม่บันทึก: /).textContent(), `ยังไม่บันทึก: ${SINGLE}`);
  await page.screenshot({ path: join(artefacts, "awards-setup.png"), fullPage: true });
  await page.getByRole("button", { name: "บันทึก", exact: true }).click();
  await page.getByText("✓ บันทึกแล้ว").waitFor();
  const stored = await session.invoke("get_prizes", { tournamentId: id });
  assert.deepEqual(
    stored.map((p) => [p.name, p.amount, p.rankGroup, p.rank]),
    [1, 2, 3, 4, 5].map((n, i) => [`อันดับ ${n} ชาย`, [1040, 780, 500, 360, 300][i], "male", n]),
  );

  await page.getByRole("tab", { name: "🏆 ผู้ได้รับรางวัล" }).click();
  const men = page.locator(`table[data-export-title="ผู้ได้รับรางวัล ${SINGLE} ชาย"] tbody tr`);
  await men.first().waitFor();
  const rows = await men.evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((td) => td.innerText.trim())));
  assert.deepEqual(rows, [
    ["1", "สมชาย ตีแม่น\n⛳ Gate in One A3\nคะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12", "94", "0", "94", "1,040", "500", "1,540"],
    ["2", "สมศักดิ์ ตีไกล\nคะแนนเท่ากัน · ตัดสินที่คอร์ส B เกท 12", "94", "0", "94", "780", "500", "1,280"],
    ["3", "ประยุทธ ช้าหน่อย", "96", "0", "96", "500", "500", "1,000"],
  ]);
  const gio = page.locator(`table[data-export-title="Gate in One ${SINGLE}"] tbody tr`);
  assert.deepEqual(await gio.first().locator("td").allInnerTexts(), ["1", "สมชาย ตีแม่น ชาย", "ลำปาง", "คอร์ส A เกท 3", "เงินสด", "200"]);
  await page.screenshot({ path: join(artefacts, "awards-winners.png"), fullPage: true });

  await page.evaluate(() => {
    window.print = () => (window.__printedTitle = document.title);
  });
  const before = await page.title();
  await page.getByRole("button", { name: "🖨️ พิมพ์ประกาศผล" }).click();
  // The print waits for the page to settle first.
  const printedTitle = await (await page.waitForFunction(() => window.__printedTitle)).jsonValue();
  assert.equal(printedTitle, `ชิงถ้วยรางวัล - ประกาศผล ${SINGLE} - ${DAY}`);
  await page.waitForFunction((title) => document.title === title, before);

  await page.emulateMedia({ media: "print" });
  const announcement = page.locator('table[data-export-title="ประกาศผล อันดับรวมทุกรุ่น — ชาย"]');
  assert.ok(await announcement.isVisible());
  assert.equal(await men.first().isVisible(), false);
  assert.deepEqual(await announcement.locator("tbody tr").first().locator("td").allInnerTexts(), [
    "1",
    "สมชาย ตีแม่น ⛳ Gate in One A3",
    "ลำปาง",
    "94",
    "1,040",
  ]);
  // The women's section pays no prize: it has no prize column.
  assert.deepEqual(
    await page.locator('table[data-export-title="ประกาศผล อันดับรวมทุกรุ่น — หญิง"] thead th').allInnerTexts(),
    ["อันดับ", "ชื่อ", "จังหวัด", "คะแนน"],
  );
  await page.getByRole("heading", { name: "Gate in One — ตีได้ 1 คน รวม 1 ครั้ง" }).waitFor();
  await page.screenshot({ path: join(artefacts, "awards-announcement-print.png"), fullPage: true });
  await page.pdf({ path: join(artefacts, "awards-announcement.pdf"), preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: null });
  await page.close();
});

test("the day's Gate-in-One list: a row as high as the room of one not drawn, its columns whole in a narrow window", async () => {
  const id = await newTournament("ชิงถ้วยเกทเดียว");
  await session.invoke("create_match_date", { tournamentId: id, matchDate: DAY });
  // Two cards of a Gate in One at each of the 24 gates: 48 hits, more than the rows near the screen.
  const aces = Object.fromEntries(Array.from({ length: 12 }, (_, i) => [i + 1, 1]));
  for (const [name, sex] of [["สมชาย ตีแม่นยิ่งกว่าใครในจังหวัด", "male"], ["สมหญิง ตีตรงทุกเกทที่ลงสนาม", "female"]]) {
    const athleteId = await addAthlete(id, name, sex, SINGLE);
    const gates = [...course("A", aces), ...course("B", aces)];
    await session.invoke("save_match_result", { tournamentId: id, athleteId, matchDate: DAY, event: "", teamId: null, gates });
  }
  const page = await openPage(id, "/awards", "รางวัล");
  await page.getByRole("tab", { name: "🏆 ผู้ได้รับรางวัล" }).click();
  const list = page.locator(`table[data-export-title="Gate in One ${SINGLE}"]`);
  await list.locator("tbody tr[data-index]").first().waitFor();
  assert.equal(await list.getAttribute("aria-rowcount"), "49");
  // The drawn rows' heights, the body's (the drawn rows and the room of the others), and the
  // widths of the table and of the box it scrolls sideways in, once the page has laid itself out.
  const layout = () =>
    list.evaluate(
      (table) =>
        new Promise((resolve) =>
          requestAnimationFrame(() =>
            requestAnimationFrame(() =>
              resolve({
                rows: Array.from(table.querySelectorAll("tbody tr[data-index]"), (tr) => tr.getBoundingClientRect().height),
                body: table.tBodies[0].getBoundingClientRect().height,
                table: table.getBoundingClientRect().width,
                box: table.parentElement.clientWidth,
                content: table.parentElement.scrollWidth,
              }),
            ),
          ),
        ),
    );

  const wide = await layout();
  const row = wide.rows[0];
  assert.ok(wide.rows.length < 48, `${wide.rows.length} rows drawn`);
  assert.deepEqual(new Set(wide.rows), new Set([row]), "every row one line high");
  // The rows not drawn take the room of as many drawn ones: the list is as high as its rows,
  // and its end is where a row drawn there ends.
  assert.ok(Math.abs(wide.body - 48 * row) < 1, `body ${wide.body} px, 48 rows of ${row} px`);
  assert.equal(wide.table, wide.box, "the table fills a wide window's box");

  // In a window narrower than the columns the table keeps them whole, and its box scrolls sideways.
  await page.setViewportSize({ width: 800, height: 768 });
  const narrow = await layout();
  assert.ok(narrow.content > narrow.box, JSON.stringify(narrow));
  assert.deepEqual(new Set(narrow.rows), new Set([row]), "every row still one line high");
  await page.close();
});

test("a formula imported from the template workbook appears in the formula menu", async () => {
  const id = await newTournament("ชิงถ้วยสูตร");
  const page = await openPage(id, "/awards", "รางวัล");
  await page.getByRole("tab", { name: "✏️ สร้างรางวัล" }).click();
  const template = join(outDir, "แม่แบบ");
  await page.evaluate((path) => {
    window.__dialogs = [];
    window.__TALLYROOK_TEST_DIALOG__ = (kind, options) => {
      window.__dialogs.push({ kind, options });
      return kind === "save" ? path : path + ".xlsx";
    };
  }, template);
  const menu = page.getByRole("button", { name: "สร้างจากสูตร ▾" });
  await menu.click();
  await page.getByRole("menuitem", { name: /ดาวน์โหลดแม่แบบ Excel/ }).click();
  await page.getByText("บันทึกแม่แบบแล้ว: แม่แบบ.xlsx").waitFor();
  await menu.click();
  await page.getByRole("menuitem", { name: /นำเข้าสูตรจาก Excel/ }).click();
  await page.getByText('นำเข้าสูตร "Top 4 + น้ำใจนักกีฬา" แล้ว (5 รายการ) — เลือกได้จากเมนู "สร้างจากสูตร"').waitFor();
  const dialogs = await page.evaluate(() => window.__dialogs);
  assert.deepEqual(
    dialogs.map((d) => [d.kind, d.options.defaultPath ?? null, d.options.filters]),
    [
      ["save", "แม่แบบสูตรรางวัล.xlsx", [{ name: "Excel", extensions: ["xlsx"] }]],
      ["open", null, [{ name: "Excel", extensions: ["xlsx", "xls"] }]],
    ],
  );
  await menu.click();
  await page.getByRole("menuitem", { name: /^📋 Top 4 \+ น้ำใจนักกีฬา 5 รายการ — นำเข้าจาก Excel/ }).waitFor();
  await page.keyboard.press("Escape");
  await page.close();
});

test("a change of tournament during a load writes nothing of the first tournament into the second", async () => {
  const first = await newTournament("ทัวร์นาเมนต์แรก");
  const second = await newTournament("ทัวร์นาเมนต์ที่สอง");
  const page = await openPage(first, "/awards", "รางวัล");
  const sent = recordCommands(page);
  await page.getByRole("tab", { name: "✏️ สร้างรางวัล" }).click();
  await page.getByRole("button", { name: "+ เพิ่มรางวัล" }).click();
  await page.getByRole("textbox", { name: "ชื่อรางวัล 1" }).fill("ถ้วยของทัวร์แรก");
  await page.getByRole("textbox", { name: "จำนวนเงิน 1" }).fill("700");
  await page.getByText(`ยังไม่บันทึก: ${SINGLE}`).waitFor();

  // The second tournament's prizes answer only when the test lets them.
  let release;
  let asked;
  const held = new Promise((resolve) => (release = resolve));
  const requested = new Promise((resolve) => (asked = resolve));
  await page.route("**/invoke/get_prizes", async (route) => {
    if (JSON.parse(route.request().postData()).tournamentId === second) {
      asked();
      await held;
    }
    await route.continue();
  });
  await page.getByRole("combobox", { name: "ทัวร์นาเมนต์ปัจจุบัน" }).selectOption(second);
  // The page loads the second tournament once it has drawn itself for it.
  await requested;
  // While the load is in flight nothing of the first tournament is shown or can be saved.
  assert.equal(await page.getByText("ถ้วยของทัวร์แรก").count(), 0);
  assert.equal(await page.getByRole("textbox", { name: "ชื่อรางวัล 1" }).count(), 0);
  assert.equal(await page.getByRole("button", { name: "บันทึก", exact: true }).count(), 0);
  release();
  await page.getByRole("tab", { name: "✏️ สร้างรางวัล" }).click();
  assert.equal(await page.getByText(/^ยังไม่บันทึก: /).count(), 0);
  assert.equal(await page.getByRole("button", { name: "บันทึก", exact: true }).isDisabled(), true);
  assert.equal(await page.getByRole("cell", { name: /^ยังไม่มีรายการรางวัล/ }).count(), 1);

  // Back on the first tournament its unsaved row is still there, and saving stores it there only.
  await page.getByRole("combobox", { name: "ทัวร์นาเมนต์ปัจจุบัน" }).selectOption(first);
  await page.getByText(`ยังไม่บันทึก: ${SINGLE}`).waitFor();
  assert.equal(await page.getByRole("textbox", { name: "ชื่อรางวัล 1" }).inputValue(), "ถ้วยของทัวร์แรก");
  await page.getByRole("button", { name: "บันทึก", exact: true }).click();
  await page.getByText("✓ บันทึกแล้ว").waitFor();
  assert.deepEqual(
    sent.filter((c) => c.name === "save_prizes").map((c) => c.args.tournamentId),
    [first],
  );
  assert.deepEqual((await session.invoke("get_prizes", { tournamentId: second })).length, 0);
  assert.deepEqual(
    (await session.invoke("get_prizes", { tournamentId: first })).map((p) => [p.name, p.amount]),
    [["ถ้วยของทัวร์แรก", 700]],
  );
  await page.close();
});
