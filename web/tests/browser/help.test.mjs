// The help page states the values of the running configuration: config.json in the test
// host's data folder is changed and the page follows. A screenshot is kept in web/test-results/.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session?.close();
});

// Keys left out of config.json keep their built-in values.
const configure = (values) => writeFileSync(join(session.host.dataDir, "config.json"), JSON.stringify(values));

async function helpText() {
  const page = await session.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(session.host.url + "/help");
  await page.getByText("วิธีใช้งาน").waitFor();
  return { page, text: await page.locator("main").innerText() };
}

test("the help page states the built-in values, and follows config.json", async () => {
  let { page, text } = await helpText();
  for (const sentence of [
    "แบบเดี่ยว (บุคคล), แบบทีม (ทีม 4-6 คน), แบบคู่ (คู่ผสม 2 คน)",
    "กลุ่มละ 3-5 คน",
    "พาร์สนาม 48 = 12 ประตู × พาร์ 4",
    "1-3 → 0, 4-6 → 2, 7-10 → 4, 11-13 → 6, 14-16 → 8, 17-19 → 10, เกิน 19 → 10",
    "ประตู 1-12",
    "ค่าเริ่มต้น: คืนเงินทุก ๆ คน 20% · รางวัล 40% · ปลายปี 10% · อาหาร 20% · สำรองไว้ 10% (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)",
    "(อันดับ 1-5 แบ่ง 35 / 26 / 17 / 12 / 10%) และ",
    "(อันดับ 1-10 แบ่ง 25 / 18 / 13 / 10 / 8 / 7 / 6 / 5 / 4 / 4%)",
    "ยอดที่ได้จากสูตรปัดลงให้หารด้วย 20 ลงตัว (จ่ายเป็นเงินสดได้พอดี) แล้วแก้ต่อได้",
  ]) {
    assert.ok(text.includes(sentence), sentence);
  }
  const headings = await page.locator("main section h3").allInnerTexts();
  assert.deepEqual(headings, [
    "🔄 อัปเดตโปรแกรม",
    "🏟️ ทัวร์นาเมนต์",
    "📋 ลงทะเบียนนักกีฬา",
    "👥 จัดกลุ่ม",
    "📊 แฮนดิแคป (รอบซ้อม)",
    "⛳ บันทึกผลการแข่งขัน",
    "🏆 ผลการแข่งขัน/อันดับ",
    "💰 งบประมาณ",
    "🥇 รางวัล",
    "💾 สำรองข้อมูล",
  ]);
  await page.screenshot({ path: join(artefacts, "help-page.png") });
  await page.close();

  configure({
    gates: 9,
    gatePar: 3,
    groupMinSize: 4,
    groupMaxSize: 4,
    handicapRanges: [
      { min: 1, max: 5, handicap: 1 },
      { min: 6, max: 30, handicap: 7 },
    ],
    cashRoundingStep: 50,
  });
  ({ page, text } = await helpText());
  for (const sentence of [
    "พาร์สนาม 27 = 9 ประตู × พาร์ 3",
    "ประตู 1-9",
    "กลุ่มละ 4 คน",
    "แต้มต่อ: 1-5 → 1, 6-30 → 7, เกิน 30 → 7",
    "หารด้วย 50 ลงตัว",
  ]) {
    assert.ok(text.includes(sentence), sentence);
  }
  await page.close();

  configure({ handicapRanges: [] });
  ({ page, text } = await helpText());
  assert.ok(text.includes("ส่วนต่างจากมือ 1 (แยกชาย/หญิง) → แต้มต่อ:\n"), "no ranges and no เกิน clause");
  assert.ok(!text.includes("เกิน "));
  await page.close();
});
