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
import { WAIT_MS, jsonReports, prepareDriver, realInput, stopProgram, windowShown, xdotool } from "./driver.mjs";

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

test("a double click on a save button, or Enter held down in its form, saves once and shows no error", async () => {
  // The page waits for this size before it fills the first form.
  const window = await windowShown("^Tallyrook$");
  xdotool("windowmove", window, 0, 0);
  xdotool("windowsize", window, 1024, 768);

  // One press on the heading, once the page has seen the pointer on it.
  const input = realInput(program);
  const heading = await reported("ready", "heading");
  await input.click(window, heading.x, heading.y);
  await reportedWhere("the press on the heading", (r) => r.kind === "pressed");

  // The events the page saw in order, a key's repeats as one: a press sent into an earlier step
  // that lands in this one shows.
  const events = (seen) => seen.filter((event, i) => event !== seen[i - 1]);
  for (const step of ["athlete", "enter", "team"]) {
    const at = await reported("ready", step);
    if (step === "enter") {
      // Enter goes down once the click into the box has ended, and stays down past the X server's
      // wait before it repeats a key.
      await input.click(window, at.x, at.y);
      await input.keyDown("Return");
      await new Promise((r) => setTimeout(r, 1000));
      await input.keyUp("Return");
    } else {
      await input.click(window, at.x, at.y, { count: 2 });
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
