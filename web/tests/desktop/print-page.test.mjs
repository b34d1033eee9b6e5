// A print is of the page that was pressed, leaves its page where it stood, and loses no input
// that comes while the engine prints, as WebKitGTK's own print operation writes it: the desktop
// test driver (build/bin/tallyrook-desktop-driver) runs the program with drive-print-page.js in
// its pages on the tournament of paper-fixture.mjs (1,000 athletes, 200 groups), and the dialog
// of every print is answered at once. The program runs three times on the same data, each run
// printing into a folder of its own (a print to a file already there would stop at the question
// whether to replace it):
//   - "top": the registration list printed through Export ▾ → 📄 with the ranking chosen in the
//     sidebar right after: the PDF of the list's name is the list, and the ranking opens once it
//     is printed; then the grouping page's three prints from its top;
//   - "half": the grouping page's three prints from half-way down;
//   - "input": the score cards of 200 groups pressed with the X pointer, and while the engine
//     prints them a click into a text box of the page, four keys and Return: the click, made over
//     the print view, goes nowhere; the keys go where the focus was, the cards' button, whose
//     Return is the same print, not a second one; and once the page is back it takes a click into
//     the box and two keys at once;
//   - "held": a tab of the registration list clicked while its list prints (the PDF is the list
//     pressed), and the sidebar's รางวัล clicked 150 ms after a print button of the grouping page
//     (aimed at the page as it stood): the awards page opens once the print is done;
//   - "storm": random clicks, turns of the wheel and keys while the registration list prints: the
//     pointer's go nowhere, the keys to where the focus was, and the page takes a click as soon as
//     it has taken them.
// After each of the grouping page's prints (the sign-in sheet, the score cards, the group list)
// the same row of cards stands at the top of the page, within a row. Needs an X display without
// key repeat (scripts/desktop-print runs it under Xvfb). The PDFs are kept in
// web/test-results/desktop/print-page.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { WAIT_MS, jsonReports, prepareDriver, whileRunning, windowShown } from "./driver.mjs";
import { ATHLETES, seedPaperTournament } from "./paper-fixture.mjs";
import { assertRowsWhole } from "./printed-pages.mjs";

const printed = resolve(import.meta.dirname, "../../test-results/desktop/print-page");
const ROUNDS = ["top", "half", "input", "held", "storm"];
const PRINTS = ["sign-in", "cards", "list"];
const KEYS = ["a", "b", "c", "d"];
const AFTER = ["e", "f"];

let driver;
const runs = {};

const xdotool = (...args) => execFileSync("xdotool", args.map(String));

/**
 * The "input" run's part with the X pointer and keyboard: the score cards' button pressed, and
 * once the engine prints them, a click into the first group's box, four keys and Return, sent
 * without waiting for the page (it takes none of them before the engine is done: that is what is
 * tested). Once the page says it is back, a click into the box and two keys.
 */
async function inputWhilePrinting(reported, folder) {
  const window = await windowShown("^Tallyrook$");
  const ready = await reported("the page ready to print", (r) => r.kind === "ready");
  xdotool("mousemove", "--window", window, ready.cards.x, ready.cards.y, "click", 1);
  await reported("the engine printing", (r) => r.kind === "printing");
  xdotool("mousemove", "--window", window, ready.box.x, ready.box.y, "click", 1);
  for (const key of KEYS) xdotool("key", key);
  xdotool("key", "Return");
  // The cards' PDF is written once the engine is done: not yet, or the input came too late.
  const beforePdf = readdirSync(folder).length === 0;
  await reported("the page back", (r) => r.kind === "back");
  xdotool("mousemove", "--window", window, ready.box.x, ready.box.y, "click", 1);
  for (const key of AFTER) xdotool("key", key);
  return { beforePdf };
}

/**
 * The "held" run's part with the X pointer: Export ▾ → 📄 on the registration list and the tab
 * แบบคู่ half a second later; then 🖨️ ใบลงทะเบียนผู้มาแข่งขัน on the grouping page and the
 * sidebar's รางวัล 150 ms later. Each click goes without waiting for the page, as an official's.
 */
async function heldDuringPrint(reported) {
  const window = await windowShown("^Tallyrook$");
  const click = ({ x, y }) => xdotool("mousemove", "--window", window, x, y, "click", 1);
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const list = await reported("the list ready to print", (r) => r.kind === "list");
  click(list.menu);
  click((await reported("the Export menu open", (r) => r.kind === "menu")).pdf);
  await pause(500);
  click(list.pairs);
  const groups = await reported("the grouping page ready to print", (r) => r.kind === "groups", 0);
  click(groups.signIn);
  await pause(150);
  click(groups.awards);
}

// What the official does at random while the list prints in the "storm" run: clicks anywhere in
// the window, turns of the wheel, and keys that press nothing (letters and digits).
const STORM = 300;
const STORM_KEYS = "abcdefghijklmnopqrstuvwxyz0123456789";

/**
 * The "storm" run's part: Export ▾ → 📄 on the registration list, and from the engine's start
 * STORM random clicks, turns of the wheel and keys at the most, without waiting for the page; once
 * the page is back, a click on the Export menu. Answers what the page took, where it was, how long
 * after the PDF it was back, and how long it took the click then.
 */
async function stormDuringPrint(reported, folder) {
  const window = await windowShown("^Tallyrook$");
  const click = ({ x, y }) => xdotool("mousemove", "--window", window, x, y, "click", 1);
  const list = await reported("the list ready to print", (r) => r.kind === "list");
  click(list.menu);
  click((await reported("the Export menu open", (r) => r.kind === "menu")).pdf);
  await reported("the engine printing", (r) => r.kind === "printing");
  // A fixed sequence: the same storm in every run.
  let seed = 7;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2 ** 31), seed % n);
  // While the engine prints: in bursts of 5, none sent once the PDF is there.
  for (let sent = 0; sent < STORM && readdirSync(folder).length === 0; sent += 5) {
    const burst = [];
    for (let i = 0; i < 5; i++) {
      const what = random(3);
      if (what === 0) burst.push("mousemove", "--window", window, random(1280), random(800), "click", 1);
      else if (what === 1) burst.push("click", 4 + random(2));
      else burst.push("key", STORM_KEYS[random(STORM_KEYS.length)]);
    }
    xdotool(...burst);
  }
  for (const end = performance.now() + 600_000; readdirSync(folder).length === 0; await new Promise((r) => setTimeout(r, 50)))
    assert.ok(performance.now() < end, "no PDF of the list");
  const written = performance.now();
  const { took, path } = await reported("the page back", (r) => r.kind === "back");
  const back = performance.now();
  click(list.menu);
  await reported("the click on the Export menu", (r) => r.kind === "clicked");
  return { took, path, backAfterPdf: Math.round(back - written), clickTaken: Math.round(performance.now() - back) };
}

before(async () => {
  rmSync(printed, { recursive: true, force: true });
  driver = await prepareDriver("print-page", seedPaperTournament, "drive-print-page.js");
  for (const round of ROUNDS) {
    const folder = join(printed, round);
    mkdirSync(folder, { recursive: true });
    const child = driver.start(["--print-to", folder]);
    const { reports, reported } = jsonReports(child, "drive-print-page", WAIT_MS);
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const { code, outcome } = await whileRunning(child, () => (round === "input" ? inputWhilePrinting(reported, folder) : round === "held" ? heldDuringPrint(reported) : round === "storm" ? stormDuringPrint(reported, folder) : undefined), 1_200_000);
    runs[round] = { code, stderr, folder, outcome, reports, said: (kind) => reports.filter((r) => r.kind === kind).map((r) => r.value) };
  }
});
after(() => driver?.remove());

test("the program printed in every run and ended", () => {
  for (const round of ROUNDS) {
    const run = runs[round];
    assert.equal(run.code, 0, run.stderr);
    assert.deepEqual(run.said("fault"), [], run.stderr);
    assert.deepEqual(run.said("round"), [round], run.stderr);
  }
});

test("the registration list printed with another page chosen at once is the list, and that page opens afterwards", () => {
  const run = runs.top;
  const [chose] = run.said("chose");
  assert.ok(chose, run.stderr);
  // The print was under way when the page was chosen, and the page stayed, its link saying so.
  assert.equal(chose.path, "/register");
  assert.ok(chose.menus.includes("กำลังส่งออก..."), `the menus showed ${JSON.stringify(chose.menus)}`);
  assert.equal(chose.busy, "true");
  assert.deepEqual(run.said("followed"), [{ path: "/ranking", busy: null }]);
  const file = readdirSync(run.folder).find((f) => f.includes(" - รายชื่อนักกีฬา บุคคล - "));
  assert.ok(file, `no print of the registration list among ${JSON.stringify(readdirSync(run.folder))}`);
  assertRowsWhole(readFileSync(join(run.folder, file)), ATHLETES, "the registration list");
});

for (const round of ["top", "half"]) {
  test(`the grouping page printed from ${round === "top" ? "its top" : "half-way down"} stands where it stood after each of its prints`, (t) => {
    const run = runs[round];
    const places = run.said("place");
    t.diagnostic(JSON.stringify(places));
    assert.deepEqual(places.map((p) => p.print), PRINTS, run.stderr);
    for (const { print, before: shown, after: back } of places) {
      assert.ok(shown && back, `${print}: no row of cards at the top of the page`);
      if (round === "half") assert.ok(shown.index > 10, `${print}: row ${shown.index} at the top, not half-way down`);
      assert.equal(back.index, shown.index, `${print}: row ${shown.index} stood at the top before the print, row ${back.index} after it`);
      assert.ok(Math.abs(back.above - shown.above) < shown.height, `${print}: the top row moved from ${shown.above} to ${back.above} px`);
    }
  });
}

test("a click made over the print view goes nowhere, keys go where the focus was, and the page takes input at once afterwards", (t) => {
  const run = runs.input;
  const [typed] = run.said("typed");
  assert.ok(typed, run.stderr);
  t.diagnostic(JSON.stringify(typed.seen));
  assert.ok(run.outcome.beforePdf, "the cards' PDF was written before the click and the keys were sent");
  const during = typed.seen.slice(typed.seen.indexOf("printing") + 1);
  assert.deepEqual(during, [
    ...KEYS.map((key) => `keydown ${key} button`),
    "keydown Enter button",
    "mousedown box",
    ...AFTER.map((key) => `keydown ${key} box`),
  ]);
  assert.equal(typed.value, AFTER.join(""));
  assert.ok(typed.focused, "the box lost the focus");
  // Return on the cards' button while they printed was that print, not a second one.
  assert.equal(typed.prints, 1);
  assert.equal(readdirSync(run.folder).length, 1, `the prints: ${JSON.stringify(readdirSync(run.folder))}`);
});

test("a tab clicked while its list prints changes nothing printed, and a link clicked right after a print button opens afterwards", (t) => {
  const run = runs.held;
  // The tab went nowhere, or to the page once it was back (a click in the first moment after the
  // print view showed); either way, not into the print.
  t.diagnostic(`after the print: ${JSON.stringify(run.said("listed"))}`);
  const file = readdirSync(run.folder).find((f) => f.includes(" - รายชื่อนักกีฬา บุคคล - "));
  assert.ok(file, `no print of the registration list among ${JSON.stringify(readdirSync(run.folder))}`);
  assertRowsWhole(readFileSync(join(run.folder, file)), ATHLETES, "the registration list");
  assert.deepEqual(run.said("followed"), [{ path: "/awards" }], run.stderr);
});

test("random input while a list prints lands on nothing unseen, and the page takes a click once it is back", (t) => {
  const run = runs.storm;
  const { took, path, backAfterPdf, clickTaken } = run.outcome;
  t.diagnostic(
    `the page took ${took.length} events of the print's storm, and was back ${backAfterPdf} ms after the PDF; a click then took ${clickTaken} ms`,
  );
  // The pointer's input over the print view went nowhere; the keys went where the focus was.
  assert.deepEqual(took.filter((what) => what.length > 1), [], JSON.stringify(took));
  assert.equal(path, "/register");
  assert.equal(readdirSync(run.folder).length, 1, `the prints: ${JSON.stringify(readdirSync(run.folder))}`);
});
