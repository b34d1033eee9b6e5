// Helpers of the desktop tests' scripts in the program's pages; driver.mjs puts them before
// each script.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What `find` answers once it answers something, looked for every 50 ms for `ms` at the most.
async function until(what, find, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) {
    const found = find();
    if (found) return found;
  }
  throw new Error(`no ${what} within ${ms / 1000} s`);
}
