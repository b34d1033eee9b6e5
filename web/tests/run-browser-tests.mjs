// Runs every browser test file with Node's own test runner.
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";

const dir = join(import.meta.dirname, "browser");
const files = readdirSync(dir)
  .filter((f) => f.endsWith(".test.mjs"))
  .sort()
  .map((f) => join(dir, f));
// In a UTF-8 locale of their own, whatever the machine's: the tests match Thai page text and file
// names, through a browser and a test host that take theirs from it.
const env = { ...process.env, LC_ALL: "C.UTF-8" };
// Each test's waits have bounds of their own (the browser's, the test host's); a test that still
// runs after 15 minutes hangs somewhere else, and fails under its name.
const result = spawnSync(process.execPath, ["--test", "--test-concurrency=2", "--test-timeout=900000", ...files], {
  stdio: "inherit",
  env,
});
process.exit(result.status ?? 1);
