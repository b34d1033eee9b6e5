// The update banner and the footer's check against a loopback update site, with a test host
// that takes the key this test signs with. The page is given the site's address through the
// test host transport's hook. Screenshots are kept in web/test-results/.
import assert from "node:assert/strict";
import { generateKeyPairSync, sign } from "node:crypto";
import { mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

const { publicKey, privateKey } = generateKeyPairSync("ed25519");
const keyHex = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url").toString("hex");

// The running program is 0.7.6; the site offers what `site.offer` says.
const SIZE = 3 * 1024 * 1024;
const FILE = "download/tallyrook-0.8.0";
function manifest(version) {
  const payload = Buffer.from(
    JSON.stringify({
      v: 1,
      version,
      date: "2026-02-01",
      notes: "แก้การพิมพ์ใบคะแนน",
      // The digest is not the served file's: the installation must refuse it.
      platforms: { "linux-x86_64": { url: FILE, sha256: "00".repeat(32), size: SIZE } },
    }),
  );
  return JSON.stringify({
    payload: payload.toString("base64url"),
    signature: sign(null, payload, privateKey).toString("base64url"),
  });
}

const site = { offer: "0.8.0", status: 200, requests: [] };
site.held = new Promise((resolve) => (site.release = resolve));
const server = createServer((req, res) => {
  site.requests.push(req.url);
  const headers = { "Access-Control-Allow-Origin": "*" };
  if (req.url === "/download/update.json") {
    res.writeHead(site.status, { ...headers, "Content-Type": "application/json" });
    res.end(site.status === 200 ? manifest(site.offer) : "");
  } else if (req.url === "/" + FILE) {
    // Half the file, then the rest once the test has seen the progress (site.release), so the
    // progress shows however fast or slow the page is.
    res.writeHead(200, { ...headers, "Content-Type": "application/octet-stream", "Content-Length": SIZE });
    res.write(Buffer.alloc(SIZE / 2, 7));
    site.held.then(() => res.end(Buffer.alloc(SIZE / 2, 7)));
  } else {
    res.writeHead(404, headers).end();
  }
});

let session;
let siteUrl;
before(async () => {
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  siteUrl = `http://127.0.0.1:${server.address().port}`;
  session = await openSession(["--update-public-key", keyHex]);
});
after(async () => {
  await session?.close();
  server.close();
});

async function openPage(withSite) {
  const page = await session.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  if (withSite) await page.addInitScript((url) => (window.__TALLYROOK_TEST_UPDATE_SITE__ = url), siteUrl);
  await page.goto(session.host.url + "/");
  await page.locator("aside nav a").first().waitFor();
  return page;
}

const banner = (page) => page.locator("main .bg-blue-700");
const footer = (page) => page.locator("aside > div").last();

test("the banner offers the new version, is put off, comes back on a check, and downloads with progress", async () => {
  site.offer = "0.8.0";
  site.status = 200;
  const page = await openPage(true);
  await banner(page).waitFor();
  assert.equal(await banner(page).locator("> div").first().innerText(), "มีเวอร์ชันใหม่ 0.8.0 — แก้การพิมพ์ใบคะแนน");
  assert.equal(await footer(page).locator("> div").first().innerText(), "เวอร์ชัน 0.7.6");
  assert.equal(await footer(page).getByRole("button").innerText(), "ตรวจหาอัปเดต");
  await page.screenshot({ path: join(artefacts, "update-banner.png") });

  await page.getByRole("button", { name: "ไว้ทีหลัง" }).click();
  assert.equal(await banner(page).count(), 0);
  await footer(page).getByRole("button", { name: "ตรวจหาอัปเดต" }).click();
  await footer(page).getByText('มีเวอร์ชันใหม่ 0.8.0 — กด "อัปเดตเลย" ที่แถบสีน้ำเงินด้านบน').waitFor();
  await banner(page).waitFor();

  // No to the question starts nothing.
  const questions = [];
  page.once("dialog", (dialog) => {
    questions.push(dialog.message());
    void dialog.dismiss();
  });
  await page.getByRole("button", { name: "อัปเดตเลย" }).click();
  assert.deepEqual(questions, [
    "อัปเดตเป็นเวอร์ชัน 0.8.0?\n\nโปรแกรมจะปิดแล้วเปิดใหม่เอง — ข้อมูลไม่หาย แต่ช่องที่พิมพ์ค้างไว้และยังไม่ได้บันทึกจะหาย",
  ]);
  assert.ok(!site.requests.includes("/" + FILE));

  page.once("dialog", (dialog) => void dialog.accept());
  await page.getByRole("button", { name: "อัปเดตเลย" }).click();
  await page.waitForFunction(() =>
    /กำลังดาวน์โหลด 50% \(3\.0 MB\)/.test(document.querySelector("main .bg-blue-700")?.innerText ?? ""),
  );
  await page.screenshot({ path: join(artefacts, "update-downloading.png") });
  site.release();
  // The whole file went to the program as raw bytes and was refused by its digest.
  const refusal = banner(page).locator(".text-amber-200");
  await refusal.waitFor();
  assert.equal(await refusal.innerText(), "ไฟล์อัปเดตโหลดมาไม่ครบหรือเสีย — ลองอัปเดตใหม่อีกครั้ง");
  assert.equal(await page.getByRole("button", { name: "อัปเดตเลย" }).count(), 1);
  await page.close();
});

test("a failed manual check is shown in the footer and leaves the banner; a check without an offer removes it", async () => {
  site.offer = "0.8.0";
  site.status = 200;
  const page = await openPage(true);
  await banner(page).waitFor();

  site.status = 404;
  await footer(page).getByRole("button", { name: "ตรวจหาอัปเดต" }).click();
  await footer(page).getByText("ตรวจอัปเดตไม่สำเร็จ (404) — ลองใหม่ภายหลัง").waitFor();
  assert.equal(await banner(page).count(), 1);

  site.status = 200;
  site.offer = "0.7.6";
  await footer(page).getByRole("button", { name: "ตรวจหาอัปเดต" }).click();
  await footer(page).getByText("เป็นเวอร์ชันล่าสุดแล้ว").waitFor();
  assert.equal(await banner(page).count(), 0);
  await page.close();
});

test("without an update site the footer and the help page say that this build does not check, and nothing is asked", async () => {
  const page = await session.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  const asked = [];
  page.on("request", (request) => request.url().startsWith(siteUrl) && asked.push(request.url()));
  await page.goto(session.host.url + "/");
  // The version line comes after the frame's first effects, the banner's check among them.
  await footer(page).getByText("เวอร์ชัน 0.7.6").waitFor();
  assert.equal(await footer(page).innerText(), "เวอร์ชัน 0.7.6\nโปรแกรมชุดนี้ไม่ตรวจหาอัปเดต");
  assert.equal(await footer(page).getByRole("button").count(), 0);
  assert.equal(await banner(page).count(), 0);

  await page.locator("aside").getByRole("link", { name: "วิธีใช้" }).click();
  const card = page.locator("section", { has: page.getByRole("heading", { name: "🔄 อัปเดตโปรแกรม" }) });
  assert.equal(await card.innerText(), "🔄 อัปเดตโปรแกรม\nโปรแกรมชุดนี้ไม่ตรวจหาอัปเดต\nเวอร์ชันที่ใช้อยู่ดูได้ท้ายเมนูด้านซ้าย");
  assert.deepEqual(asked, []);
  await page.close();
});
