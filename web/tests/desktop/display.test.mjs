// The ranking display as the desktop program shows it in WebKitGTK, at 1366 x 768 and 1920 x 1080:
// Thai marks stacked above an upper vowel (ั้ ี่ ิ์) are not cut off, and a Gate-in-One chip of four
// gates stays within the name's column. The desktop test driver runs
// the program with drive-display.js in its pages; each display window is captured from the X
// server as built and again after the page turned its elements' vertical clipping off, and the
// bands above and below every clipping element must be equal (see ../browser/clipped-ink.mjs).
// Needs an X display wide enough for both windows side by side (scripts/desktop-display runs it
// under Xvfb). The screenshots are kept as build/test-artefacts/desktop-display-*.png.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import { cutRegions, findClippingElements, unclipVertically } from "../browser/clipped-ink.mjs";
import { MARKS_DAY, SINGLE, seedMarksTournament } from "../browser/marks-fixture.mjs";
import { WAIT_MS, prepareDriver, realInput, stopProgram, windowShown } from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../../build/test-artefacts");
mkdirSync(artefacts, { recursive: true });

const WINDOWS = [
  { label: "ranking-display-1", width: 1366, height: 768, x: 0, y: 0 },
  { label: "ranking-display-2", width: 1920, height: 1080, x: 1370, y: 0 },
];
const titleOf = (window) => `display-check ${window.width}`;

let driver;
let program;
const lines = [];
let ended = null;
const waiting = new Set();

before(async () => {
  driver = await prepareDriver(
    "display",
    seedMarksTournament,
    "drive-display.js",
    { DISPLAYS: WINDOWS.map((window) => ({ ...window, title: titleOf(window) })), DAY: MARKS_DAY, EVENT: SINGLE },
    `${findClippingElements}\n${unclipVertically}`,
  );
  program = driver.start();
  createInterface({ input: program.stderr }).on("line", (line) => {
    lines.push(line);
    for (const look of waiting) look();
  });
  program.once("exit", (code, signal) => {
    ended = code ?? signal;
    for (const look of waiting) look();
  });
});
after(async () => {
  await stopProgram(program);
  driver?.remove();
});

/** The match of the first line of standard error that matches `pattern`; a page's failure throws. */
function line(pattern, ms) {
  return new Promise((resolveLine, reject) => {
    const look = () => {
      const failure = lines.map((l) => /display-check \S+ failed: (.*)$/.exec(l)).find(Boolean);
      const match = lines.map((l) => pattern.exec(l)).find(Boolean);
      if (failure) finish(() => reject(new Error(failure[1])));
      else if (match) finish(() => resolveLine(match));
      else if (ended !== null) finish(() => reject(new Error(`the program ended (${ended}):\n${lines.join("\n")}`)));
    };
    const timer = setTimeout(() => finish(() => reject(new Error(`no ${pattern} within ${ms / 1000} s`))), ms);
    const finish = (settle) => {
      clearTimeout(timer);
      waiting.delete(look);
      settle();
    };
    waiting.add(look);
    look();
  });
}

/** Whether a capture shows a page: many colours, not the plain window of a page not yet drawn. */
function painted(rgb) {
  const colours = new Set();
  for (let i = 0; i + 3 <= rgb.length; i += 3 * 97) colours.add(rgb.readUIntBE(i, 3));
  return colours.size > 50;
}

/**
 * The pixels of an X window as { width, height, rgba }, once the window shows what its page drew.
 * The page stands still, but the window can show an earlier frame for a while (most of a second
 * on a busy machine): the capture counts once it is painted and has not changed for 2 s.
 */
async function capture(id, width, height) {
  const grab = () => execFileSync("import", ["-window", id, "-depth", "8", "rgb:-"], { maxBuffer: 64 << 20 });
  let rgb = grab();
  let since = performance.now();
  for (const end = performance.now() + WAIT_MS; performance.now() - since < 2000 || !painted(rgb); ) {
    assert.ok(performance.now() < end, `the window's pixels did not settle within ${WAIT_MS / 1000} s`);
    await new Promise((resolveWait) => setTimeout(resolveWait, 250));
    const again = grab();
    if (!again.equals(rgb)) [rgb, since] = [again, performance.now()];
  }
  assert.equal(rgb.length, width * height * 3, "the window is not the size it was opened with");
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0; i < width * height; i++) rgb.copy(rgba, i * 4, i * 3, i * 3 + 3);
  return { width, height, rgba };
}

test("the display in the desktop program cuts off no mark at 1366 and 1920 wide", async () => {
  for (const window of WINDOWS) {
    const chips = JSON.parse((await line(new RegExp(`display-check ${window.label} chips (\\{.*\\})$`), WAIT_MS))[1]);
    assert.ok(chips.count > 0, `${window.width}: no Gate-in-One chip shown`);
    assert.deepEqual(chips.past, [], `${window.width}: a Gate-in-One chip reaches into the next column`);
    const regions = JSON.parse((await line(new RegExp(`display-check ${window.label} built (\\[.*\\])$`), WAIT_MS))[1]);
    const id = await windowShown(`^${titleOf(window)}$`);
    // The pointer rests in a corner of the header, where nothing changes under it, from here on.
    await realInput(program).pointAt(id, 5, 5, window.label);
    const asBuilt = await capture(id, window.width, window.height);
    execFileSync("import", ["-window", id, join(artefacts, `desktop-display-${window.width}.png`)]);

    // One press, where the pointer rests, turns the clipping off.
    await realInput(program).click(id, 5, 5, { label: window.label });
    await line(new RegExp(`display-check ${window.label} unclipped`), WAIT_MS);
    const withoutClipping = await capture(id, window.width, window.height);
    const cut = cutRegions(asBuilt, withoutClipping, regions);
    for (const [image, name] of cut.length > 0 ? [[asBuilt, ""], [withoutClipping, "-unclipped"]] : []) {
      const file = join(artefacts, `desktop-display-${window.width}${name}.png`);
      execFileSync("convert", ["-size", `${window.width}x${window.height}`, "-depth", "8", "rgba:-", file], { input: image.rgba });
    }

    assert.ok(regions.length > 0, `${window.width}: no clipping element found`);
    assert.deepEqual(
      cut.map((region) => `${region.text} (${region.pixels} px)`),
      [],
      `${window.width}: ink cut off; compare desktop-display-${window.width}.png with desktop-display-${window.width}-unclipped.png`,
    );
  }
});
