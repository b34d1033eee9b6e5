// The page frame against the test host: start-up splash, routes, the configuration warning,
// the bundled Thai font and the printed frame. Screenshots are kept in web/test-results/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

const SIDEBAR_LABELS = [
  "แดชบอร์ด",
  "ลงทะเบียน",
  "จัดกลุ่ม",
  "กระดานคะแนน",
  "แฮนดิแคป",
  "ผลการแข่งขัน/อันดับ",
  "รางวัล",
  "งบประมาณ",
  "วิธีใช้",
];

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session?.close();
});

// A page whose requests can be intercepted before it loads; it records the commands it sends,
// its console lines and every address it asks for.
async function openPage(path, setup = async () => {}) {
  const page = await session.context.newPage();
  const commands = [];
  const consoleLines = [];
  const addresses = [];
  page.on("request", (req) => {
    addresses.push(req.url());
    const m = /\/invoke\/([^?]+)$/.exec(req.url());
    if (m) commands.push(decodeURIComponent(m[1]));
  });
  page.on("console", (msg) => consoleLines.push(`${msg.type()}: ${msg.text()}`));
  await setup(page);
  await page.goto(session.host.url + path);
  return { page, commands, consoleLines, addresses };
}

const sidebarLabels = (page) => page.locator("aside nav a").allTextContents();
// The routed page's part of the page block, without the configuration warning line (the test
// host's configuration command may or may not answer).
const routedContent = (page) =>
  page.evaluate(() => {
    const block = document.querySelector("main").lastElementChild.cloneNode(true);
    if (block.firstElementChild?.textContent.startsWith("⚠️")) block.firstElementChild.remove();
    return block.innerHTML;
  });
// Chromium reports every 400 answer (a refused command) on the console itself.
const pageConsole = (lines) => lines.filter((l) => !l.includes("Failed to load resource"));
const pathname = (page) => page.evaluate(() => window.location.pathname);

test("the splash stays until start-up has answered, then the dashboard route shows the frame", async () => {
  let release;
  const held = new Promise((r) => (release = r));
  const { page, commands, consoleLines } = await openPage("/", (p) =>
    p.route("**/invoke/initialize_database", async (route) => {
      await held;
      await route.continue();
    }),
  );
  const splash = page.locator("#root");
  await page.getByText("กำลังเตรียมข้อมูล...").waitFor();
  assert.match(await splash.innerText(), /^Tallyrook\s+กำลังเตรียมข้อมูล\.\.\.$/);
  assert.equal(await page.locator("aside").count(), 0);

  release();
  await page.locator("aside nav a").first().waitFor();
  assert.deepEqual(await sidebarLabels(page), SIDEBAR_LABELS);
  assert.equal(await pathname(page), "/");
  assert.equal(await page.locator("aside h1").innerText(), "Tallyrook");
  await page.getByText("เวอร์ชัน 0.7.6").waitFor();
  assert.equal(await page.locator("main").count(), 1);
  assert.deepEqual(commands.slice(0, 2), ["initialize_database", "get_app_config"]);
  assert.equal(commands.filter((c) => c === "initialize_database").length, 1, "start-up runs once");
  assert.deepEqual(pageConsole(consoleLines), []);

  // A sidebar link changes the route without loading the page again.
  await page.evaluate(() => (window.__sameDocument = true));
  await page.locator("aside").getByRole("link", { name: "ลงทะเบียน" }).click();
  await page.waitForFunction(() => window.location.pathname === "/register");
  assert.equal(await page.evaluate(() => window.__sameDocument), true);
  await page.close();
});

test('"/match-result" lands on "/score-board" and leaves no history entry', async () => {
  const { page } = await openPage("/");
  await page.locator("aside nav a").first().waitFor();
  await page.goto(session.host.url + "/match-result");
  await page.waitForFunction(() => window.location.pathname === "/score-board");
  await page.locator("aside nav a").first().waitFor();
  await page.goBack();
  await page.waitForFunction(() => window.location.pathname === "/");
  await page.close();
});

test("a path that no route takes, with or without a trailing slash, keeps the frame quietly", async () => {
  for (const path of ["/nowhere/", "/nowhere"]) {
    const { page, consoleLines } = await openPage(path);
    await page.locator("aside nav a").first().waitFor();
    assert.equal(await pathname(page), path, "nothing redirects");
    assert.equal(await routedContent(page), "");
    assert.deepEqual(pageConsole(consoleLines), []);
    await page.close();
  }
});

test("a failed configuration call shows the warning line and the program starts on its defaults", async () => {
  const { page, commands } = await openPage("/", (p) =>
    p.route("**/invoke/get_app_config", (route) =>
      route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("อ่านไฟล์ config.json ไม่ได้ (ทดสอบ)") }),
    ),
  );
  const warning = page.locator("main > div").last().locator("> div").first();
  await warning.waitFor();
  assert.equal(await warning.innerText(), "⚠️ อ่านไฟล์ config.json ไม่ได้ (ทดสอบ) (ตอนนี้ใช้ค่าเริ่มต้นแทน)");
  assert.deepEqual(await sidebarLabels(page), SIDEBAR_LABELS);
  assert.deepEqual(commands.slice(0, 2), ["initialize_database", "get_app_config"]);

  await page.locator("aside").getByRole("link", { name: "วิธีใช้" }).click();
  await page.waitForFunction(() => window.location.pathname === "/help");
  assert.match(await warning.innerText(), /ตอนนี้ใช้ค่าเริ่มต้นแทน/);
  await page.close();
});

test("a failed data folder keeps the splash with the error in red and asks nothing more", async () => {
  const { page, commands, consoleLines } = await openPage("/", (p) =>
    p.route("**/invoke/initialize_database", (route) =>
      route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("failed to resolve app data dir: ทดสอบ") }),
    ),
  );
  const error = page.getByText("failed to resolve app data dir: ทดสอบ");
  await error.waitFor();
  assert.equal(await error.evaluate((el) => getComputedStyle(el).color), "rgb(220, 38, 38)");
  // The start sequence shows its outcome only once it has ended, so a further call would have
  // gone out before the error appeared.
  assert.deepEqual(commands, ["initialize_database"]);
  assert.equal(await page.locator("aside").count(), 0);
  assert.ok(consoleLines.some((l) => l === "error: Database initialization failed: failed to resolve app data dir: ทดสอบ"));
  await page.close();
});

test("Thai is drawn in the bundled Sarabun, and the printed frame holds only the page block", async () => {
  const { page, addresses } = await openPage("/", (p) =>
    p.route("**/invoke/get_app_config", (route) =>
      route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("ทดสอบคำเตือน") }),
    ),
  );
  await page.getByText("ทดสอบคำเตือน", { exact: false }).waitFor();
  const fonts = await page.evaluate(async () => {
    await document.fonts.ready;
    return {
      body: getComputedStyle(document.body).fontFamily,
      sarabunThai: document.fonts.check('16px "Sarabun"', "แดชบอร์ด"),
      loaded: [...document.fonts].filter((f) => f.status === "loaded").map((f) => `${f.family} ${f.weight}`),
    };
  });
  assert.match(fonts.body, /^Sarabun, "Noto Sans Thai", sans-serif$/);
  assert.ok(fonts.sarabunThai);
  assert.ok(fonts.loaded.includes("Sarabun 400"), fonts.loaded.join(", "));
  assert.ok(
    addresses.every((a) => a.startsWith(session.host.url)),
    "no request leaves the program's origin",
  );
  await page.screenshot({ path: join(artefacts, "frame-screen.png") });

  await page.emulateMedia({ media: "print" });
  const printed = await page.evaluate(() => {
    const main = document.querySelector("main");
    const pageBlock = main.lastElementChild;
    return {
      sidebar: getComputedStyle(document.querySelector("aside")).display,
      bars: getComputedStyle(main.firstElementChild).display,
      overflow: getComputedStyle(main).overflow,
      padding: getComputedStyle(pageBlock).padding,
      background: getComputedStyle(main.parentElement).backgroundColor,
      warningShown: pageBlock.firstElementChild.getBoundingClientRect().height > 0,
    };
  });
  assert.deepEqual(printed, {
    sidebar: "none",
    bars: "none",
    overflow: "visible",
    padding: "0px",
    background: "rgb(255, 255, 255)",
    warningShown: true,
  });
  await page.screenshot({ path: join(artefacts, "frame-print.png"), fullPage: true });
  await page.close();
});

test("the document never scrolls: a long list wheeled past its end moves nothing outside the main area", async () => {
  const { tournamentId } = await session.tournamentOf(300);
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/register");
  await page.locator("tbody tr[data-row-key]").first().waitFor();
  const frame = () =>
    page.evaluate(() => ({
      document: [document.scrollingElement.scrollTop, document.scrollingElement.scrollHeight - innerHeight],
      sidebar: document.querySelector("aside").getBoundingClientRect().top,
      main: document.querySelector("main").getBoundingClientRect().top,
    }));
  const still = { document: [0, 0], sidebar: 0, main: 0 };
  assert.deepEqual(await frame(), still);
  // The official turns the wheel over the list down to its end, and on.
  await page.mouse.move(800, 500);
  await page.evaluate(() => (document.querySelector("main").scrollTop = 1e6));
  await page.locator('tbody tr[aria-rowindex="301"]').waitFor();
  for (let i = 0; i < 10; i++) await page.mouse.wheel(0, 400);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.deepEqual(await frame(), still);
  await page.close();
});
