// The web process of the desktop program keeps its memory maps few, whatever memory its page
// holds: the desktop test driver (build/bin/tallyrook-desktop-driver) runs the program with
// drive-web-memory.js in its pages, which leaves its memory scattered among freed memory (as a
// print of thousands of score cards does). The web engine's own allocator marks every page of
// memory it gives back as a map of its own, and hangs its process for good once the maps reach
// the system's bound (vm.max_map_count); that churn gives it about 9,000 maps where the program's
// web process keeps about 1,200. Its malloc is jemalloc, which the program preloads into its web
// processes (the C library's own is slower over a large print). Needs an X display
// (scripts/desktop-print runs it under Xvfb).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { jsonReports, prepareDriver, stopProgram, webProcesses } from "./driver.mjs";

/** The most maps the web process may have after the churn: a few times the 1,200 it starts with. */
const MOST_MAPS = 4000;
/** How long the maps are watched after the churn: the engine gives memory back within seconds. */
const WATCH_MS = 6000;

let driver;
let program;
let reported;

before(async () => {
  const seed = async (invoke) => (await invoke("create_tournament", { name: "หน่วยความจำ", format: "hat" })).id;
  driver = await prepareDriver("web-memory", seed, "drive-web-memory.js");
  program = driver.start();
  ({ reported } = jsonReports(program, "drive-web-memory", 120_000));
});
after(async () => {
  await stopProgram(program);
  driver?.remove();
});

const mapsText = (pid) => readFileSync(`/proc/${pid}/maps`, "utf8");
const mapsOf = (pid) => mapsText(pid).split("\n").length - 1;

test("memory scattered by the page leaves the web process few maps", async () => {
  await reported("the churn", (r) => r.kind === "churned");
  const [web] = webProcesses(program.pid);
  assert.ok(web, "the program has a web process");
  let most = 0;
  for (const end = performance.now() + WATCH_MS; performance.now() < end; await new Promise((r) => setTimeout(r, 250)))
    most = Math.max(most, mapsOf(web));
  assert.ok(most < MOST_MAPS, `the web process had ${most} memory maps after the churn (at most ${MOST_MAPS})`);
});

test("the web process runs on the allocator the program preloads", () => {
  const [web] = webProcesses(program.pid);
  assert.ok(web, "the program has a web process");
  assert.match(mapsText(web), /\/libjemalloc\.so\.2$/m, "jemalloc is not among the web process's maps");
});
