// The score board's new-date box and the tournament bar's manage popover in the desktop program,
// used with the real pointer and keyboard (xdotool) and looked at on the screen: the desktop test
// driver (build/bin/tallyrook-desktop-driver) runs the program with drive-dates.js in its pages.
// Needs an X display without a window manager (scripts/desktop-dates runs it under Xvfb), where
// the window lies at the top left corner of the screen and takes the size it is given.
// Screenshots are kept in web/test-results/desktop/.
//
// The program runs in the C locale, where WebKitGTK's own date input showed month/day/year: the
// box shows and takes day/month/Buddhist-era year all the same. Digits typed without "/" give the
// date; the calendar is worked by keyboard (ArrowDown opens it, PageDown and the arrows move,
// Enter picks, Escape closes, the focus goes back to the box), and its month arrow moves months
// without picking a day (WebKitGTK's calendar picked a day and closed on the first one). At
// 800 × 600, 1024 × 768 and 1366 × 768 the manage popover and its calendar lie inside the window
// and are drawn whole (WebKitGTK clipped a fixed box to the scrolling popover around it), no
// tooltip comes over the calendar while the pointer stays on the button that opened it, and
// tabbing through the popover scrolls nothing sideways.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { WAIT_MS, jsonReports, prepareDriver, realInput, stopProgram, windowShown, xdotool } from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results/desktop");
const LONG_NAME = "ชิงแชมป์วูดบอลจังหวัดเชียงใหม่ประจำปีสองพันห้าร้อยหกสิบแปด ครั้งที่ยี่สิบเอ็ด";

let driver;
let program;
let reports;
let reported;
let input;

before(async () => {
  mkdirSync(artefacts, { recursive: true });
  // A tournament without a date and without match days, whose long name puts "จัดการ" far right.
  const seed = async (invoke) => (await invoke("create_tournament", { name: LONG_NAME, format: "hat" })).id;
  driver = await prepareDriver("dates", seed, "drive-dates.js");
  program = driver.start([], { LANG: "C.UTF-8", LC_ALL: "", LANGUAGE: "" });
  ({ reports, reported } = jsonReports(program, "drive-dates", WAIT_MS));
  input = realInput(program);
});
after(async () => {
  await stopProgram(program);
  driver?.remove();
});

const state = (what, match, from) => reported(what, (r) => r.kind === "state" && match(r.value), from);
const latestState = () => reports.filter((r) => r.kind === "state").at(-1).value;

const centre = (r) => [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
// A click there, or keys, with the real pointer and keyboard, each once the page has taken the
// last. The window lies at the top left corner of the screen: where it lies in the page is where
// it lies on the screen.
const click = async ([x, y]) => input.click(await windowShown("^Tallyrook$"), x, y);
const key = (...keys) => input.key(...keys);

// The screen's grey levels (0 black, 255 white) in a rectangle, row by row.
function grey({ x, y, width, height }) {
  const [w, h] = [Math.round(width), Math.round(height)];
  const crop = `${w}x${h}+${Math.round(x)}+${Math.round(y)}`;
  const pixels = execFileSync("import", ["-window", "root", "-crop", crop, "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"], {
    maxBuffer: 16 * 1024 * 1024,
  });
  return { width: w, height: h, pixels };
}
// Inside the box's border and rounded corners, where its text is drawn.
const within = (r) => ({ x: r.x + 4, y: r.y + 4, width: r.width - 8, height: r.height - 8 });
const darkest = (area) => Math.min(...grey(area).pixels);
// The engine paints a moment after the page has changed: waits until the darkest pixel of the
// area passes `test`.
async function painted(what, area, test) {
  for (const end = performance.now() + WAIT_MS; !test(darkest(area)); await new Promise((r) => setTimeout(r, 50)))
    assert.ok(performance.now() < end, what);
}
// The whole screen (scripts/desktop-dates makes it 1366 × 768), and the part of such a grab
// that `area` covers.
const SCREEN = { x: 0, y: 0, width: 1366, height: 768 };
function crop(shot, area) {
  const [x, y] = [Math.max(0, Math.round(area.x)), Math.max(0, Math.round(area.y))];
  const right = Math.min(shot.width, Math.round(area.x + area.width));
  const rows = [];
  for (let row = y; row < Math.min(shot.height, Math.round(area.y + area.height)); row++)
    rows.push(shot.pixels.subarray(row * shot.width + x, row * shot.width + right));
  return Buffer.concat(rows);
}
// Waits until the screen in `area` differs from `before`, a grab of the screen taken earlier:
// the change that the page reported has reached the screen.
async function redrawn(what, area, before) {
  const then = crop(before, area);
  for (const end = performance.now() + WAIT_MS; crop(grey(SCREEN), area).equals(then); await new Promise((r) => setTimeout(r, 50)))
    assert.ok(performance.now() < end, what);
}

// The windows shown on the X screen over `area`, other than the program's window `own` (an X
// window id): a tooltip is a window of its own over the program's. Each is described by its
// id, name and place.
function windowsOver(area, own) {
  const children = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const over = [];
  for (const [line, id, w, h, x, y] of children.matchAll(/^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\S+$/gm)) {
    const [left, top, width, height] = [x, y, w, h].map(Number);
    const apart =
      left >= area.x + area.width || top >= area.y + area.height || left + width <= area.x || top + height <= area.y;
    if (apart || Number(id) === Number(own)) continue;
    try {
      if (/Map State: IsViewable/.test(execFileSync("xwininfo", ["-id", id], { encoding: "utf8", stdio: "pipe" })))
        over.push(line.trim());
    } catch {
      // Gone meanwhile: over nothing.
    }
  }
  return over;
}

const screenshot = (name) => execFileSync("import", ["-window", "root", join(artefacts, name)]);

/** Gives the program's window that size (without a window manager it takes it as asked). */
async function resize(width, height) {
  const mark = reports.length;
  const window = await windowShown("^Tallyrook$");
  xdotool("windowsize", window, width, height);
  return state(`a ${width} × ${height} window`, (s) => s.window[0] === width && s.window[1] === height, mark);
}

function assertInside(at, [width, height], what) {
  const inside = at.x >= 0 && at.y >= 0 && at.x + at.width <= width && at.y + at.height <= height;
  assert.ok(inside, `${what} at ${width} × ${height} lies at ${JSON.stringify(at)}`);
}

// The box's text for a date: day/month/Buddhist-era year.
const thai = (date) =>
  `${String(date.getDate()).padStart(2, "0")}/${String(date.getMonth() + 1).padStart(2, "0")}/${date.getFullYear() + 543}`;
const iso = (date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
// A month on from `date`, on the same day or its month's last (as the calendar's PageDown), then a day on.
function monthAndDayAfter(date) {
  const lastOfNext = new Date(date.getFullYear(), date.getMonth() + 2, 0).getDate();
  return new Date(date.getFullYear(), date.getMonth() + 1, Math.min(date.getDate(), lastOfNext) + 1);
}

test("in the C locale a date typed as digits, or picked by keyboard, goes in day/month/Buddhist year; the month arrow picks nothing", async () => {
  const first = await state("the score board", (s) => s.at.box.width > 0);
  assert.equal(first.text, "");
  assert.equal(first.addEnabled, false);

  // One press on the heading, once the page has seen the pointer on it.
  await click(centre(first.at.heading));
  await resize(1366, 768);

  // Digits alone, day first; leaving the box writes the date out.
  let mark = reports.length;
  await click(centre(latestState().at.box));
  await state("the focus in the box", (s) => s.focus === "วันแข่งใหม่", mark);
  mark = reports.length;
  await input.type("21032568");
  const typed = await state("the typed date", (s) => s.text === "21032568" && s.addEnabled, mark);
  await painted("the typed date is not drawn", within(typed.at.box), (level) => level < 128);
  mark = reports.length;
  await key("Tab");
  await state("the date written out", (s) => s.text === "21/03/2568", mark);
  mark = reports.length;
  await click(centre(latestState().at.add));
  await state("the typed day added", (s) => s.days.includes("2025-03-21") && s.text === "", mark);

  // ArrowDown opens the calendar on today; PageDown, ArrowRight and Enter pick a month and a day on.
  const today = new Date();
  const picked = monthAndDayAfter(today);
  mark = reports.length;
  await click(centre(latestState().at.box));
  await state("the focus in the box", (s) => s.focus === "วันแข่งใหม่", mark);
  mark = reports.length;
  await key("Down");
  await state("the calendar on today", (s) => s.calendar !== null && /^วันนี้, /.test(s.focus ?? ""), mark);
  mark = reports.length;
  await key("Next", "Right", "Return");
  await state("the picked date", (s) => s.calendar === null && s.text === thai(picked) && s.focus === "วันแข่งใหม่", mark);

  // The pointer on the month arrow moves months and picks nothing, on the screen too; Escape closes.
  const { at } = latestState();
  const closed = grey(SCREEN);
  mark = reports.length;
  await click(centre(at.calendarButton));
  const opened = await state("the calendar on the picked month", (s) => s.calendar?.next && s.calendar.month, mark);
  await redrawn("the calendar is not drawn", opened.calendar.at, closed);
  let month = opened.calendar.month;
  for (let step = 0; step < 2; step++) {
    const caption = { ...latestState().calendar.at, height: 40 };
    const shown = grey(SCREEN);
    mark = reports.length;
    await click(centre(latestState().calendar.next));
    const moved = await state("the next month", (s) => s.calendar !== null && s.calendar.month !== month, mark);
    assert.equal(moved.text, thai(picked));
    await redrawn("the next month is not drawn", caption, shown);
    month = moved.calendar.month;
  }
  assertInside(latestState().calendar.at, latestState().window, "the calendar");
  screenshot("date-calendar-1366.png");
  mark = reports.length;
  await key("Escape");
  await state("the calendar closed", (s) => s.calendar === null && s.focus === "วันแข่งใหม่" && s.text === thai(picked), mark);

  mark = reports.length;
  await click(centre(latestState().at.add));
  await state("the picked day added", (s) => s.days.includes(iso(picked)) && s.text === "", mark);
  screenshot("date-boxes.png");
});

test("from 800 × 600 up the manage popover and its calendar lie whole inside the window and tabbing through scrolls nothing sideways", async () => {
  for (const [width, height] of [
    [800, 600],
    [1024, 768],
    [1366, 768],
  ]) {
    const sized = await resize(width, height);
    let before = grey(SCREEN);
    let mark = reports.length;
    await click(centre(sized.at.manage));
    const open = await state("the manage popover", (s) => s.popover !== null, mark);
    assertInside(open.popover.at, open.window, "the manage popover");
    await redrawn("the popover is not drawn", open.popover.at, before);

    before = grey(SCREEN);
    mark = reports.length;
    await click(centre(open.popover.calendarButton));
    const calendar = await state("the popover's calendar", (s) => s.calendar !== null, mark);
    assertInside(calendar.calendar.at, calendar.window, "the popover's calendar");
    await redrawn("the popover's calendar is not drawn", calendar.calendar.at, before);
    // Its right edge is on the screen too: the next-month arrow, beyond the popover's edge.
    await painted(`the calendar's next-month arrow is not drawn at ${width} × ${height}`, within(calendar.calendar.next), (level) => level < 128);
    // The pointer moves a little on the calendar button and rests: a tooltip of the button
    // would come up over the calendar's month within half a second, as a window of its own over
    // the program's, and stay while the pointer rests. On a busy machine the tooltip of the
    // pointer's rest before the click can come up late, after the calendar; it goes as soon as
    // the engine has seen the pointer move on a button without a tooltip.
    const [x, y] = centre(open.popover.calendarButton);
    const window = await windowShown("^Tallyrook$");
    await input.pointAt(window, x + 1, y);
    await new Promise((r) => setTimeout(r, 1000));
    const month = { ...latestState().calendar.at, height: 60 };
    let over = windowsOver(month, window);
    for (const end = performance.now() + WAIT_MS / 4; over.length > 0 && performance.now() < end; await new Promise((r) => setTimeout(r, 100)))
      over = windowsOver(month, window);
    assert.deepEqual(over, [], `something came over the calendar at ${width} × ${height}`);
    screenshot(`popover-calendar-${width}.png`);
    mark = reports.length;
    await key("Escape");
    await state("the calendar closed", (s) => s.calendar === null && s.focus === "วันที่แข่ง", mark);

    // From the date box on to the popover's last control, "นำเข้าไฟล์".
    for (let tabs = 0; latestState().focus !== "นำเข้าไฟล์"; tabs++) {
      assert.ok(tabs < 20, `tabbing never reached "นำเข้าไฟล์" (at "${latestState().focus}")`);
      const before = latestState().focus;
      mark = reports.length;
      await key("Tab");
      const now = await state("the focus moving on", (s) => s.focus !== before, mark);
      assert.deepEqual(now.sideways, [0, 0], `the page scrolled sideways with "${now.focus}" focused`);
    }
    // The last control's focus ring on the screen.
    await redrawn("the focus on the last control is not drawn", latestState().popover.at, before);
    screenshot(`popover-${width}.png`);
    mark = reports.length;
    await click(centre(latestState().at.manage));
    await state("the popover closed", (s) => s.popover === null, mark);
  }
});
