// The desktop driver's real input (realInput in driver.mjs) reaches a slow page in the order it is
// sent. The web engine takes a window's clicks and keys in queues of their own: a key sent while
// the page was still busy with a click reached the page before the click's release, or before its
// press when the page was busy with the pointer's move to it, and ArrowDown then went elsewhere
// than into the date box that the click was to focus. Here the page is made 300 ms slow over every
// move and press, as a loaded machine makes it, and the driver must still deliver the click, then
// the key. The desktop test driver runs the program with drive-dates.js in its pages; needs an X
// display without a window manager (scripts/desktop-dates runs it under Xvfb).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { WAIT_MS, jsonReports, prepareDriver, realInput, stopProgram, windowShown } from "./driver.mjs";

const SLOW_MS = 300;
const slowPage = `if (window.top === window)
  for (const type of ["mousemove", "mousedown"])
    window.addEventListener(type, () => { for (const end = performance.now() + ${SLOW_MS}; performance.now() < end; ); }, true);`;

let driver;
let program;

before(async () => {
  const seed = async (invoke) => (await invoke("create_tournament", { name: "ชิงถ้วยลำดับ", format: "hat" })).id;
  driver = await prepareDriver("real-input", seed, "drive-dates.js", {}, slowPage);
  program = driver.start();
});
after(async () => {
  await stopProgram(program);
  driver?.remove();
});

test("a click into the date box and ArrowDown after it reach a slow page in that order, and the calendar opens", async () => {
  const { reports, reported } = jsonReports(program, "drive-dates", WAIT_MS);
  const state = (what, match, from) => reported(what, (r) => r.kind === "state" && match(r.value), from);
  const { at } = await state("the score board", (s) => s.at.box.width > 0);
  const input = realInput(program);
  const from = input.seen.length;
  const mark = reports.length;
  await input.click(await windowShown("^Tallyrook$"), Math.round(at.box.x + at.box.width / 2), Math.round(at.box.y + at.box.height / 2));
  await input.key("Down");
  const presses = input.seen.slice(from).filter((e) => e.type !== "mousemove");
  assert.deepEqual(
    presses.map((e) => e.type),
    ["mousedown", "mouseup", "keydown", "keyup"],
  );
  await state("the calendar on today", (s) => s.calendar !== null && /^วันนี้, /.test(s.focus ?? ""), mark);
});
