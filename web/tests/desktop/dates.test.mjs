// The score board's new-date box in the desktop program, used with the real pointer and
// keyboard (xdotool) and looked at on the screen: the desktop test driver
// (build/bin/tallyrook-desktop-driver) runs the program with drive-dates.js in its pages.
// Needs an X display without a window manager (scripts/desktop-dates runs it under Xvfb), where
// the window lies at the top left corner of the screen. A screenshot is kept in
// web/test-results/desktop/.
//
// An empty box must look empty (WebKitGTK draws today's date in grey in an empty date input),
// and a date typed into the box, or picked in its calendar, must add the match day with one
// click (WebKitGTK's calendar popup holds the keyboard, and swallowed the click after a pick).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import { prepareDriver } from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results/desktop");
const WAIT_MS = 15000;

let driver;
let program;
const reports = [];
let waiters = [];

before(async () => {
  mkdirSync(artefacts, { recursive: true });
  // A tournament without a date, the case that looked dated, and without match days.
  const seed = async (invoke) => (await invoke("create_tournament", { name: "ชิงแชมป์ไม่มีวันที่", format: "hat" })).id;
  driver = await prepareDriver("dates", seed, "drive-dates.js");
  // The box's fields in the order of this locale: month, day, year.
  program = driver.start([], { LANG: "C.UTF-8", LC_ALL: "", LANGUAGE: "" });
  createInterface({ input: program.stderr }).on("line", (line) => {
    const m = /drive-dates: (\w+) (.*)$/.exec(line);
    if (!m) return;
    reports.push({ kind: m[1], value: JSON.parse(m[2]) });
    for (const w of waiters) w();
  });
});
after(async () => {
  if (program && program.exitCode === null && program.signalCode === null) {
    const exited = new Promise((r) => program.once("exit", r));
    program.kill("SIGTERM");
    await exited;
  }
  driver?.remove();
});

// The first report after `from` (an index into the reports) that `match` accepts.
function reported(what, match, from = 0) {
  return new Promise((resolveReport, reject) => {
    const look = () => {
      const fault = reports.find((r) => r.kind === "fault");
      if (fault) return finish(() => reject(new Error(`drive-dates: ${fault.value}`)));
      const found = reports.slice(from).find(match);
      if (found) finish(() => resolveReport(found.value));
    };
    const timer = setTimeout(() => finish(() => reject(new Error(`no ${what} within ${WAIT_MS / 1000} s`))), WAIT_MS);
    const finish = (settle) => {
      clearTimeout(timer);
      waiters = waiters.filter((w) => w !== look);
      settle();
    };
    waiters.push(look);
    look();
  });
}
const state = (what, match, from) => reported(what, (r) => r.kind === "state" && match(r.value), from);
const latestState = () => reports.filter((r) => r.kind === "state").at(-1).value;

const xdotool = (...args) => execFileSync("xdotool", args.map(String));
const centre = (r) => [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
function click([x, y]) {
  xdotool("mousemove", x, y);
  xdotool("click", 1);
}

// The screen's grey levels (0 black, 255 white) in a rectangle, row by row.
function grey({ x, y, width, height }) {
  const [w, h] = [Math.round(width), Math.round(height)];
  const crop = `${w}x${h}+${Math.round(x)}+${Math.round(y)}`;
  const pixels = execFileSync("import", ["-window", "root", "-crop", crop, "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"]);
  return { width: w, height: h, pixels };
}
// Inside the box's border and rounded corners, where its text is drawn.
const inside = (r) => ({ x: r.x + 4, y: r.y + 4, width: r.width - 8, height: r.height - 8 });
const darkest = (area) => Math.min(...grey(area).pixels);
// The engine paints a moment after the page has changed: waits until the darkest pixel of the
// area passes `test`.
async function painted(what, area, test) {
  for (const end = Date.now() + WAIT_MS; !test(darkest(area)); await new Promise((r) => setTimeout(r, 50)))
    assert.ok(Date.now() < end, what);
}

test("an empty date box looks empty, and a typed or a picked date adds the match day with one click", async () => {
  const first = await state("the score board", (s) => s.at.box.width > 0);
  assert.equal(first.value, "");
  assert.equal(first.addEnabled, false);

  // The first press on a freshly mapped window can go astray: press the heading until one lands.
  for (let tries = 0; !reports.some((r) => r.kind === "press"); tries++) {
    assert.ok(tries < 20, "no press reached the page");
    click(centre(first.at.heading));
    await new Promise((r) => setTimeout(r, 250));
  }

  // Once the box's border is on the screen, nothing is drawn inside it, not even greyed.
  await painted("the box is not drawn", first.at.box, (level) => level < 225);
  assert.ok(darkest(inside(first.at.box)) > 200, "the empty box shows a date");

  // A click into the box places the caret; the date is typed field by field.
  let mark = reports.length;
  click(centre(first.at.box));
  await state("the focus in the box", (s) => s.focus === "box", mark);
  mark = reports.length;
  xdotool("key", "0", "3", "Right", "2", "1", "Right", "2", "0", "2", "5");
  const typed = await state("the typed date", (s) => s.value === "2025-03-21" && s.addEnabled, mark);
  await painted("the typed date is not drawn", inside(typed.at.box), (level) => level < 128);
  mark = reports.length;
  click(centre(typed.at.add));
  await state("the typed day added", (s) => s.days.includes("2025-03-21") && s.value === "", mark);

  // The calendar opens from the button beside the box, below the box.
  const { at } = latestState();
  const below = { x: at.box.x - 60, y: at.box.y + at.box.height, width: at.box.width + 120, height: 260 };
  const closed = grey(below);
  click(centre(at.calendar));
  let open;
  for (const end = Date.now() + WAIT_MS; !open; ) {
    assert.ok(Date.now() < end, "the calendar did not open");
    const now = grey(below);
    const rows = [];
    for (let row = 0; row < now.height; row++) {
      const start = row * now.width;
      if (!now.pixels.subarray(start, start + now.width).equals(closed.pixels.subarray(start, start + now.width))) rows.push(row);
    }
    if (rows.length > 100) open = { top: below.y + rows[0], bottom: below.y + rows.at(-1) };
  }
  // A day in the lower half of the month's grid.
  mark = reports.length;
  click([centre(at.box)[0], Math.round(open.top + ((open.bottom - open.top) * 2) / 3)]);
  const picked = await state("the picked date", (s) => /^\d{4}-\d\d-\d\d$/.test(s.value) && s.addEnabled && s.focus === null, mark);
  mark = reports.length;
  click(centre(picked.at.add));
  await state("the picked day added", (s) => s.days.includes(picked.value) && s.value === "", mark);
  execFileSync("import", ["-window", "root", join(artefacts, "date-boxes.png")]);
});
