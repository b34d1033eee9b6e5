// A double click on "บันทึกนักกีฬา" and on "บันทึกทีม" in the desktop program, with the real
// pointer (xdotool), and Enter held down in the athlete form: one athlete or team is stored each
// time and no error shows. The save ends on the way, before the second click or the key's
// repeats come; they must go nowhere, though the form they land on is empty by then. The desktop test driver runs the program with drive-double-click.js in
// its pages, in a window of 1024 x 768; needs an X display without a window manager
// (scripts/desktop-double-click runs it under Xvfb). Screenshots are kept in
// web/test-results/desktop/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { WAIT_MS, jsonReports, mainWindow, prepareDriver, stopProgram } from "./driver.mjs";

const artefacts = resolve(import.meta.dirname, "../../test-results/desktop");

let driver;
let program;
let reports;
let reportedWhere;

async function seed(invoke) {
  const { id: tournamentId } = await invoke("create_tournament", { name: "ชิงถ้วยคลิกเดียว", format: "hat" });
  for (const name of ["ทีมหนึ่ง ก", "ทีมสอง ข", "ทีมสาม ค", "ทีมสี่ ง"]) {
    await invoke("add_athlete", {
      tournamentId,
      name,
      age: 40,
      sex: "male",
      province: "ลำปาง",
      matchType: "บุคคล",
      medicalCondition: "ไม่มี",
    });
  }
  return tournamentId;
}

before(async () => {
  mkdirSync(artefacts, { recursive: true });
  driver = await prepareDriver("double-click", seed, "drive-double-click.js");
  program = driver.start();
  ({ reports, reported: reportedWhere } = jsonReports(program, "drive-double-click", WAIT_MS));
});
after(async () => {
  await stopProgram(program);
  driver?.remove();
});

/** The report of that kind for that step. */
const reported = (kind, step) => reportedWhere(`${kind} of ${step}`, (r) => r.kind === kind && r.value?.step === step);

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

/** The main window's id, once it is shown. */
async function shownWindow() {
  for (const end = Date.now() + WAIT_MS; ; await new Promise((r) => setTimeout(r, 100))) {
    const window = mainWindow();
    if (window !== null) return window;
    assert.ok(Date.now() < end, `no main window within ${WAIT_MS / 1000} s`);
  }
}

test("a double click on a save button, or Enter held down in its form, saves once and shows no error", async () => {
  // The page waits for this size before it fills the first form.
  const window = await shownWindow();
  xdotool("windowmove", window, 0, 0);
  xdotool("windowsize", window, 1024, 768);

  const heading = await reported("ready", "heading");
  for (let tries = 0; !reports.some((r) => r.kind === "pressed"); tries++) {
    assert.ok(tries < 20, "no press reached the page");
    xdotool("mousemove", "--window", window, heading.x, heading.y, "click", 1);
    await new Promise((r) => setTimeout(r, 250));
  }

  // Each kind of event the page saw, once, in the order it first came.
  const events = (seen) => [...new Set(seen)];
  for (const step of ["athlete", "enter", "team"]) {
    const at = await reported("ready", step);
    if (step === "enter") {
      xdotool("mousemove", "--window", window, at.x, at.y, "click", 1);
      xdotool("keydown", "Return");
      await new Promise((r) => setTimeout(r, 1000));
      xdotool("keyup", "Return");
    } else {
      xdotool("mousemove", "--window", window, at.x, at.y);
      xdotool("click", "--repeat", 2, "--delay", 80, 1);
    }
    const result = await reported("result", step);
    execFileSync("import", ["-window", window, join(artefacts, `double-click-${step}.png`)]);
    // Enter submits the form through a click on its save button (a click with no count).
    const pressed =
      step === "enter"
        ? ["mousedown 1", "click 1", "keydown Enter", "click 0", "keydown Enter repeat", "keyup Enter"]
        : ["mousedown 1", "click 1", "mousedown 2", "click 2"];
    assert.deepEqual(events(result.seen), pressed, `${step}: the press as the page got it`);
    assert.equal(result.error, null, `${step}: ${result.error}`);
    assert.equal(result.stored, 1, `${step}: stored`);
  }
});
