// The export toolkit on the running program against the test host: a table placed in the page's
// main element is exported through the Export menu of the registration page (Excel, PDF) with
// the save dialog answered by the test hook, and the files are read back from disk.
//
// No page offers CSV yet, so for CSV the test loads the toolkit's export flows (the code behind
// the menu's entries, bundled from the sources with Vite) into the program's page and runs the
// CSV flow there; the menu's own handling of it is tested with Vitest.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { inflateRawSync } from "node:zlib";
import { after, before, test } from "node:test";
import { build } from "vite";
import { openSession } from "./harness.mjs";

const webRoot = resolve(import.meta.dirname, "../..");
const TOURNAMENT = { name: "ชิงแชมป์ลำปาง", eventDate: null, venue: "สนามกลาง", format: "hat" };

let session;
let outDir;

before(async () => {
  outDir = mkdtempSync(join(tmpdir(), "tallyrook-export-"));
  session = await openSession();
});
after(async () => {
  await session?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

// A page of the program with a results card in its main element, a table hidden in print and a
// table outside main, the save dialog answered with `answer` and the commands it sends recorded.
async function openPageWithTable(path, answer) {
  const page = await session.newPage(path);
  const commands = [];
  page.on("request", (req) => {
    const m = /\/invoke\/([^?]+)$/.exec(req.url());
    if (m) commands.push(decodeURIComponent(m[1]));
  });
  await page.locator("aside nav a").first().waitFor();
  // The page has loaded its data and laid itself out: a scroll closes an open menu.
  await page.waitForLoadState("networkidle");
  await page.evaluate(() => {
    document.querySelector("main").insertAdjacentHTML(
      "beforeend",
      `<div class="rounded bg-white p-4 shadow-xl ring-1 ring-gray-300">
         <h2>ประเภทชาย</h2>
         <div class="overflow-auto" style="max-height: 20px">
           <table data-export-title="ทดสอบส่งออก">
             <thead><tr><th>อันดับ</th><th>ชื่อ</th><th>จังหวัด</th><th class="print:hidden">จัดการ</th><th>รวม</th></tr></thead>
             <tbody>
               <tr><td colspan="4">รุ่นทั่วไป</td></tr>
               <tr><td>1</td><td>สมชาย "ช้าง" ใจดี</td><td rowspan="2">ลำปาง</td><td class="print:hidden">✕</td><td>1,020</td></tr>
               <tr><td>2</td><td>สมหญิง, รักดี</td><td class="print:hidden">✕</td><td data-export-value="98.5">98½</td></tr>
               <tr><td>3</td><td>ก้อง</td><td>0812345678</td><td class="print:hidden">✕</td><td>-</td></tr>
             </tbody>
           </table>
         </div>
       </div>
       <div class="print:hidden"><table><tbody><tr><td>ฟอร์ม</td></tr></tbody></table></div>`,
    );
    document.body.insertAdjacentHTML("beforeend", `<table><tbody><tr><td>นอกหน้า</td></tr></tbody></table>`);
  });
  await page.evaluate((path) => {
    window.__dialogs = [];
    window.__TALLYROOK_TEST_DIALOG__ = (kind, options) => {
      window.__dialogs.push({ kind, options });
      return path;
    };
  }, answer);
  return { page, commands, dialogs: () => page.evaluate(() => window.__dialogs) };
}

async function chooseFromMenu(page, entry) {
  const button = page.getByRole("button", { name: "Export ▾" });
  await button.scrollIntoViewIfNeeded();
  await button.click();
  await page.getByRole("menuitem", { name: entry }).click();
}

// The entries of a zip file by name, inflated to text.
function unzip(bytes) {
  let end = bytes.length - 22;
  while (end >= 0 && bytes.readUInt32LE(end) !== 0x06054b50) end--;
  assert.ok(end >= 0, "a zip file");
  const entries = new Map();
  let at = bytes.readUInt32LE(end + 16);
  for (let i = 0; i < bytes.readUInt16LE(end + 10); i++) {
    const method = bytes.readUInt16LE(at + 10);
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const name = bytes.toString("utf8", at + 46, at + 46 + nameLength);
    const local = bytes.readUInt32LE(at + 42);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(start, start + size);
    entries.set(name, (method === 8 ? inflateRawSync(data) : data).toString("utf8"));
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return entries;
}

test("Excel through the menu: the table becomes a sheet of a workbook at the chosen path", async () => {
  await session.invoke("create_tournament", TOURNAMENT);
  const chosen = join(outDir, "ผลวันแรก");
  const { page, dialogs } = await openPageWithTable("/register", chosen);
  await chooseFromMenu(page, /Excel/);
  await page.getByText("บันทึกแล้ว: ผลวันแรก.xlsx").waitFor();

  const [dialog, ...more] = await dialogs();
  assert.equal(more.length, 0);
  assert.equal(dialog.kind, "save");
  assert.match(dialog.options.defaultPath, /^ชิงแชมป์ลำปาง - .+ - \d{4}-\d\d-\d\d\.xlsx$/);
  assert.deepEqual(dialog.options.filters, [{ name: "Excel", extensions: ["xlsx"] }]);

  const bytes = readFileSync(chosen + ".xlsx");
  assert.equal(bytes.readUInt32LE(0), 0x04034b50, "starts like a zip file");
  const files = unzip(bytes);
  const sheets = [...files.get("xl/workbook.xml").matchAll(/<sheet name="([^"]*)"/g)].map((m) => m[1]);
  const position = sheets.indexOf("ทดสอบส่งออก");
  assert.ok(position >= 0, `the table's sheet is among ${sheets}`);
  const strings = files.get("xl/sharedStrings.xml");
  for (const text of [/>[^<]* — ทดสอบส่งออก</, />ชิงแชมป์ลำปาง · สนามกลาง( · [^<]*)?</, />สมหญิง, รักดี</, />0812345678</]) {
    assert.match(strings, text);
  }
  assert.ok(!strings.includes("รุ่นทั่วไป") && !strings.includes("ฟอร์ม") && !strings.includes("นอกหน้า"));
  const sheet = files.get(`xl/worksheets/sheet${position + 1}.xml`);
  assert.match(sheet, /<c r="D5"[^>]*t="s"/, "the header row follows three title lines and a blank row");
  assert.match(sheet, /<c r="D6"[^>]*><v>1020<\/v><\/c>/, "1,020 is a number");
  assert.match(sheet, /<c r="D7"[^>]*><v>98.5<\/v><\/c>/, "the export value replaces the cell");
  assert.doesNotMatch(sheet, /r="E\d+"/, "the column hidden in print is left out");
  await page.close();
});

test("PDF through the menu prints under a document title naming the export; the print shows the header", async () => {
  const { page } = await openPageWithTable("/register", null);
  await page.evaluate(() => {
    document.title = "Tallyrook";
    window.print = () => (window.__printedTitle = document.title);
  });
  await chooseFromMenu(page, /PDF/);
  await page.waitForFunction(() => window.__printedTitle !== undefined);
  assert.match(await page.evaluate(() => window.__printedTitle), /^ชิงแชมป์ลำปาง - .+ - \d{4}-\d\d-\d\d$/);
  assert.equal(await page.title(), "Tallyrook");

  const header = page.locator("header", { hasText: "พิมพ์เมื่อ" });
  assert.equal(await header.isVisible(), false, "the print header is hidden on screen");
  await page.emulateMedia({ media: "print" });
  assert.equal(await header.isVisible(), true);
  assert.match(await header.innerText(), /^Tallyrook\s+พิมพ์เมื่อ \d{1,2} \S+ 25\d\d\s+.+\s+ชิงแชมป์ลำปาง · สนามกลาง/);
  assert.equal(await page.getByRole("button", { name: "Export ▾" }).isVisible(), false);
  const scroller = await page.evaluate(() => {
    const box = document.querySelector('[data-export-title="ทดสอบส่งออก"]').parentElement;
    return { shown: box.clientHeight, content: box.scrollHeight };
  });
  assert.equal(scroller.shown, scroller.content, "a scrolling area prints its whole content");
  // Shadows are not printed; a ring, drawn with the same box-shadow, is.
  const shadow = await page.evaluate(
    () => getComputedStyle(document.querySelector('[data-export-title="ทดสอบส่งออก"]').closest(".bg-white")).boxShadow,
  );
  const drawn = shadow
    .split(/,(?![^(]*\))/)
    .map((layer) => layer.trim())
    .filter((layer) => !layer.endsWith(" 0px 0px 0px 0px"));
  assert.deepEqual(drawn, ["rgb(209, 213, 219) 0px 0px 0px 1px"], shadow);
  await page.close();
});

// The export flows as one script that defines the global `TallyrookExport`.
async function exportFlowsScript() {
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: webRoot,
    build: {
      write: false,
      minify: false,
      lib: { entry: join(webRoot, "src/export/export-flows.ts"), formats: ["iife"], name: "TallyrookExport" },
    },
  });
  return (Array.isArray(result) ? result[0] : result).output[0].code;
}

test("CSV: the exact bytes of the page's table; a cancelled dialog sends nothing; a missing folder fails", async () => {
  const script = await exportFlowsScript();
  const chosen = join(outDir, "ผลวันแรก.CSV");
  // The dashboard carries no table of its own.
  const { page, commands, dialogs } = await openPageWithTable("/", chosen);
  await page.addScriptTag({ content: script });
  const runCsv = () =>
    page.evaluate(async (tournament) => {
      try {
        return { outcome: await window.TallyrookExport.runCsvExport({ title: "ผลการแข่งขัน", tournament }) };
      } catch (failure) {
        return { failure };
      }
    }, TOURNAMENT);

  assert.deepEqual(await runCsv(), { outcome: { ok: true, text: "บันทึกแล้ว: ผลวันแรก.CSV" } });
  const [dialog] = await dialogs();
  assert.match(dialog.options.defaultPath, /^ชิงแชมป์ลำปาง - ผลการแข่งขัน - \d{4}-\d\d-\d\d\.csv$/);
  assert.deepEqual(dialog.options.filters, [{ name: "CSV", extensions: ["csv"] }]);
  const expected =
    "\u{feff}อันดับ,ชื่อ,จังหวัด,รวม\r\n" +
    '1,"สมชาย ""ช้าง"" ใจดี",ลำปาง,1020\r\n' +
    '2,"สมหญิง, รักดี",,98.5\r\n' +
    "3,ก้อง,0812345678,\r\n";
  assert.deepEqual(readFileSync(chosen), Buffer.from(expected, "utf8"));

  await page.evaluate(() => (window.__TALLYROOK_TEST_DIALOG__ = () => null));
  const sent = commands.length;
  assert.deepEqual(await runCsv(), { outcome: null });
  assert.equal(commands.length, sent, "no command after a cancelled dialog");

  const missing = join(outDir, "ไม่มีโฟลเดอร์", "ผล.csv");
  await page.evaluate((path) => (window.__TALLYROOK_TEST_DIALOG__ = () => path), missing);
  const { failure } = await runCsv();
  assert.ok(failure.startsWith("บันทึกไฟล์ CSV ไม่สำเร็จ ("), failure);
  assert.ok(failure.endsWith(") — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน"), failure);
  assert.equal(existsSync(missing), false);
  await page.close();
});

test("the registration page's 1,000 athletes, drawn only near the screen, all go to Excel and CSV", async () => {
  const COUNT = 1000;
  const { id: tournamentId } = await session.invoke("create_tournament", { ...TOURNAMENT, name: "ชิงแชมป์พันคน" });
  await session.invoke("import_athletes", {
    tournamentId,
    athletes: Array.from({ length: COUNT }, (_, i) => ({
      name: `ผู้เล่น K${String(i).padStart(4, "0")}`,
      age: 20 + (i % 50),
      sex: i % 2 ? "female" : "male",
      province: "ลำปาง",
      matchType: "บุคคล",
    })),
  });
  const athletes = await session.invoke("get_athletes", { tournamentId });
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/register");
  await page.locator("tbody tr[data-row-key]").first().waitFor();
  const drawn = await page.locator("tbody tr[data-row-key]").count();
  assert.ok(drawn < 100, `${drawn} rows drawn`);

  // What the list exported before it drew only the rows near the screen: every athlete, in order.
  const sex = (s) => (s === "male" ? "ชาย" : "หญิง");
  const lines = athletes.map((a, i) => `${i + 1},${a.name},${a.age},${sex(a.sex)},ลำปาง,${a.phone || ""},บุคคล,`);
  const chosen = join(outDir, "พันคน");
  await page.evaluate((path) => (window.__TALLYROOK_TEST_DIALOG__ = () => path), chosen);
  await page.addScriptTag({ content: await exportFlowsScript() });
  const outcome = await page.evaluate(() => window.TallyrookExport.runCsvExport({ title: "นักกีฬา", tournament: null }));
  assert.deepEqual(outcome, { ok: true, text: "บันทึกแล้ว: พันคน.csv" });
  const csv = "\u{feff}ลำดับ,ชื่อ,อายุ,เพศ,จังหวัด,เบอร์โทร,ประเภทแข่งขัน,ลงชื่อ\r\n" + lines.join("\r\n") + "\r\n";
  assert.equal(readFileSync(chosen + ".csv", "utf8"), csv);

  await chooseFromMenu(page, /Excel/);
  await page.getByText("บันทึกแล้ว: พันคน.xlsx").waitFor();
  const strings = unzip(readFileSync(chosen + ".xlsx")).get("xl/sharedStrings.xml");
  for (const athlete of athletes) assert.ok(strings.includes(`>${athlete.name}<`), athlete.name);
  assert.ok((await page.locator("tbody tr[data-row-key]").count()) < 100, "back to the rows near the screen");
  await page.close();
});

test("the ranking page and the day's Gate-in-One list draw the rows near the screen, and print and export every row", async () => {
  const DAY = "2026-02-14";
  const COUNT = 400;
  // Names that are none of them part of another.
  const athlete = (i) => ({ name: `ผู้เล่น K${String(i).padStart(4, "0")}`, sex: i % 2 ? "female" : "male" });
  const { tournamentId, athletes } = await session.tournamentOf(COUNT, athlete, { eventDate: DAY, format: "open" });
  await session.invoke("create_match_date", { tournamentId, matchDate: DAY });
  // Every card complete, each with one Gate in One, the totals spread so that few tie.
  const gates = (i) =>
    ["A", "B"].flatMap((course) =>
      Array.from({ length: 12 }, (_, g) => ({ course, gateNumber: g + 1, strokes: course === "A" && g === 2 ? 1 : 2 + ((i + g) % 5) })),
    );
  // A few at a time: the test host takes only so many connections at once on a busy machine.
  for (let i = 0; i < COUNT; i += 8) {
    await Promise.all(
      athletes.slice(i, i + 8).map((a, k) =>
        session.invoke("save_match_result", { tournamentId, athleteId: a.id, matchDate: DAY, event: "", teamId: null, gates: gates(i + k) }),
      ),
    );
  }
  const men = athletes.filter((a) => a.sex === "male").map((a) => a.name);
  const page = await session.newPage("/");
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.addInitScript(() => {
    window.__TALLYROOK_TEST_DIALOG__ = () => window.__chosen;
  });
  const exportCsv = async (name, title) => {
    await page.evaluate((path) => (window.__chosen = path), join(outDir, name));
    await page.addScriptTag({ content: await exportFlowsScript() });
    const outcome = await page.evaluate((title) => window.TallyrookExport.runCsvExport({ title, tournament: null }), title);
    assert.equal(outcome.ok, true, JSON.stringify(outcome));
    return readFileSync(join(outDir, name + ".csv"), "utf8");
  };
  // The rows of a table: drawn (the list's own), and the room of those left out.
  const rows = (table) =>
    page.locator(table).evaluate((t) => ({
      drawn: t.querySelectorAll("tbody tr:not([aria-hidden])").length,
      gaps: t.querySelectorAll("tbody tr[aria-hidden]").length,
    }));
  const whilePrinting = async (read) => {
    await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
    const found = await read();
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    return found;
  };

  await session.selectTournament(page, tournamentId, "/ranking");
  const ranking = 'main table[data-export-title^="อันดับ OPEN"]';
  await page.locator(`${ranking} tbody tr[data-index]`).first().waitFor();
  const onScreen = await rows(ranking);
  assert.ok(onScreen.drawn < 60 && onScreen.gaps > 0, JSON.stringify(onScreen));
  assert.equal(await page.locator(ranking).getAttribute("aria-rowcount"), String(men.length + 1));
  assert.deepEqual(await whilePrinting(() => rows(ranking)), { drawn: men.length, gaps: 0 });
  const csv = await exportCsv("อันดับ", "อันดับ");
  assert.deepEqual(men.filter((name) => csv.split(name).length !== 2), [], "every man exported once");
  assert.ok((await rows(ranking)).drawn < 60, "back to the rows near the screen");

  await page.locator("aside nav a", { hasText: "รางวัล" }).click();
  const list = 'main table[data-export-title="Gate in One บุคคล"]';
  const announcement = 'main table[data-export-title="ประกาศผล Gate in One"]';
  await page.locator(`${list} tbody tr[data-index]`).first().waitFor();
  const listed = await rows(list);
  assert.ok(listed.drawn < 60 && listed.gaps > 0, JSON.stringify(listed));
  assert.deepEqual(await rows(announcement), { drawn: 0, gaps: 0 });
  assert.deepEqual(await whilePrinting(() => Promise.all([rows(list), rows(announcement)])), [
    { drawn: COUNT, gaps: 0 },
    { drawn: COUNT, gaps: 0 },
  ]);
  const hits = (await exportCsv("รางวัล", "รางวัล")).split("\n").filter((line) => line.includes("คอร์ส A เกท 3"));
  assert.equal(hits.length, 2 * COUNT, "each hit in the list and in the announcement");
  await page.close();
});
