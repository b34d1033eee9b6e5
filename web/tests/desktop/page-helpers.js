// Helpers of the desktop tests' scripts in the program's pages; driver.mjs puts them before
// each script.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What `find` answers once it answers something, looked for every 50 ms for `ms` at the most
// (by default 2 minutes, generous for a loaded machine).
async function until(what, find, ms = 120000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) {
    const found = find();
    if (found) return found;
  }
  throw new Error(`no ${what} within ${ms / 1000} s`);
}

// Opens the page of that sidebar link.
async function openSidebarPage(label) {
  const link = await until(`sidebar link "${label}"`, () =>
    [...document.querySelectorAll("aside nav a")].find((a) => a.textContent.trim() === label),
  );
  link.click();
}

// Once the fonts are in and the page has painted what stands where it stands.
async function painted() {
  await document.fonts.ready;
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
}
