// Popovers and menus in small windows, against the test host: at 1024 × 768 and 800 × 600 the
// tournament bar's manage popover (pushed to the right by a long tournament name), the calendars
// of its date boxes (the create form's, and an edit row's inside the popover's scrolling list),
// the export menu and the groups page's add menu lie wholly inside the window, on top of
// everything else and with no tooltip over them, and tabbing through the popover and the export
// menu reaches every control inside the window without scrolling the page sideways. Screenshots
// go to web/test-results/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results");
mkdirSync(artefacts, { recursive: true });

const SIZES = [
  { width: 1024, height: 768 },
  { width: 800, height: 600 },
];
const LONG_NAME = "ชิงแชมป์วูดบอลจังหวัดเชียงใหม่ประจำปีสองพันห้าร้อยหกสิบแปด ครั้งที่ยี่สิบเอ็ด";

let session;
let tournamentId;

before(async () => {
  session = await openSession();
  ({ id: tournamentId } = await session.invoke("create_tournament", {
    name: LONG_NAME,
    eventDate: "2025-03-01",
    venue: "สนามกลาง",
    format: "hat",
  }));
  await session.invoke("create_tournament", { name: "นัดกระชับมิตร", format: "open" });
  await session.invoke("add_athlete", {
    tournamentId, name: "สมชาย ใจดี", age: 40, sex: "male", address: null, province: "ตาก", phone: null, idCard: null,
    matchType: "บุคคล", medicalCondition: "ไม่มี",
  });
});
after(async () => {
  await session?.close();
});

/** The element's box lies wholly inside the window. */
async function assertInside(page, locator, what) {
  const box = await locator.boundingBox();
  const { width, height } = page.viewportSize();
  const inside = box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
  assert.ok(inside, `${what} at ${width} × ${height} lies at ${JSON.stringify(box)}`);
}

/**
 * The element's box lies wholly inside the window and is what the window shows at its corners
 * and its middle: no scrolling area around it clips it and nothing lies over it. Nor does a
 * tooltip: the element under the pointer (the control that opened it) carries no title then.
 */
async function assertWhole(page, locator, what) {
  await assertInside(page, locator, what);
  const { width, height } = page.viewportSize();
  const { hidden, titled } = await locator.evaluate((box) => {
    const r = box.getBoundingClientRect();
    const points = [
      [r.left + 4, r.top + 4],
      [r.right - 4, r.top + 4],
      [r.left + 4, r.bottom - 4],
      [r.right - 4, r.bottom - 4],
      [(r.left + r.right) / 2, (r.top + r.bottom) / 2],
    ];
    const hovered = [...document.querySelectorAll(":hover")].at(-1);
    return {
      hidden: points.filter(([x, y]) => !box.contains(document.elementFromPoint(x, y))).map((p) => p.map(Math.round)),
      titled: hovered?.closest("[title]")?.getAttribute("title") ?? null,
    };
  });
  assert.deepEqual(hidden, [], `${what} at ${width} × ${height}: something else shows at these points of it`);
  assert.equal(titled, null, `${what} at ${width} × ${height}: the tooltip "${titled}" of what lies under the pointer covers it`);
}

/** Neither the document nor the main area has scrolled sideways. */
async function assertNotScrolledSideways(page, what) {
  const offsets = await page.evaluate(() => [document.scrollingElement.scrollLeft, document.querySelector("main").scrollLeft]);
  assert.deepEqual(offsets, [0, 0], `${what}: scrolled sideways`);
}

/**
 * Tabs from the control that opened `box` through every control inside it: each lies inside the
 * window when it has the focus, and nothing scrolls sideways. Answers the names of the controls.
 */
async function tabThrough(page, box, what) {
  const names = [];
  for (;;) {
    await page.keyboard.press("Tab");
    const focused = page.locator(":focus");
    // A menu closes as the page scrolls to what has the focus after it, which may happen at any
    // moment: one look that waits for nothing.
    if (!(await box.evaluateAll((elements) => elements.some((element) => element.contains(document.activeElement)))))
      break;
    const name = await focused.evaluate((element) => element.getAttribute("aria-label") ?? element.textContent.trim());
    assert.ok(names.length < 40, `${what}: tabbing does not leave it`);
    names.push(name);
    await assertInside(page, focused, `${what}: "${name}" with the focus`);
    await assertNotScrolledSideways(page, `${what}: "${name}" with the focus`);
  }
  return names;
}

/** Opens a menu with a click once its button is in view: a scroll of the page closes a menu. */
async function openMenu(page, button) {
  await button.scrollIntoViewIfNeeded();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await button.click();
  await page.getByRole("menu").waitFor();
}

test("the manage popover and its date boxes' calendars stay whole inside the window, and tabbing through scrolls nothing sideways", async () => {
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/");
  for (const size of SIZES) {
    await page.setViewportSize(size);
    const manage = page.getByRole("button", { name: "จัดการ", exact: true });
    await manage.focus();
    await page.keyboard.press("Enter");
    const popover = page.getByRole("dialog", { name: "จัดการทัวร์นาเมนต์" });
    await popover.waitFor();
    await assertWhole(page, popover, "the manage popover");
    await page.screenshot({ path: join(artefacts, `popover-manage-${size.width}.png`) });

    // The calendars of the create form's date box and of an edit row's, which lies in the
    // popover's own scrolling list, wider than the popover's edge leaves them.
    const calendarButtons = popover.getByRole("button", { name: "เลือกวันที่จากปฏิทิน" });
    for (const form of ["create", "edit"]) {
      if (form === "edit") await popover.getByRole("button", { name: "แก้ไข" }).first().click();
      await calendarButtons.last().click();
      const calendar = page.getByRole("dialog", { name: "ปฏิทิน" });
      await calendar.waitFor();
      await assertWhole(page, calendar, `the ${form} form's calendar`);
      await page.screenshot({ path: join(artefacts, `popover-calendar-${form}-${size.width}.png`) });
      await page.keyboard.press("Escape");
      await calendar.waitFor({ state: "detached" });
    }
    await popover.getByRole("button", { name: "ยกเลิก" }).click();

    await manage.focus();
    const names = await tabThrough(page, popover, "the manage popover");
    for (const control of ["ปิด", "รูปแบบการแข่งขัน " + LONG_NAME, "แก้ไข", "ลบ", "นำเข้าไฟล์"])
      assert.ok(names.includes(control), `tabbing through the popover at ${size.width} misses "${control}": ${names}`);
    // The focus has gone on into the page, which may have scrolled down: "จัดการ" closes it.
    await manage.click();
    await popover.waitFor({ state: "detached" });
    await assertNotScrolledSideways(page, "after the popover");
  }
  await page.close();
});

test("the export menu and the groups page's add menu stay inside the window", async () => {
  const page = await session.newPage("/");
  await session.selectTournament(page, tournamentId, "/register");
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.goto(session.host.url + "/register");
    // The page loads its lists first (and any scroll closes a menu).
    await page.getByText("สมชาย ใจดี").first().waitFor();
    await openMenu(page, page.getByRole("button", { name: "Export ▾" }));
    const menu = page.getByRole("menu");
    await assertInside(page, menu, "the export menu");
    assert.ok((await tabThrough(page, menu, "the export menu")).length > 0);
    await page.keyboard.press("Escape");

    await page.goto(session.host.url + "/groups");
    await page.getByText(/^จัดแล้ว /).first().waitFor();
    await openMenu(page, page.getByRole("button", { name: /^\+ เพิ่มกลุ่ม.*▾$/ }).first());
    await assertInside(page, page.getByRole("menu"), "the groups page's add menu");
    await page.screenshot({ path: join(artefacts, `popover-groups-menu-${size.width}.png`) });
    await page.keyboard.press("Escape");
  }
  await page.close();
});
