// Helpers of the desktop tests' scripts in the program's pages; driver.mjs puts them before
// each script.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What `find` answers once it answers something, looked for every 50 ms for `ms` at the most
// (by default 2 minutes, generous for a loaded machine), on the monotonic clock.
async function until(what, find, ms = 120000) {
  for (const end = performance.now() + ms; performance.now() < end; await sleep(50)) {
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

// Every pointer move, button and key of the real input (the X server's, not a script's) that a
// window's page takes, said on the console (standard error) as a line "tallyrook-input: <JSON>"
// the moment the page gets it, before the page's own listeners: the test driver (realInput in
// driver.mjs) sends the next key or click only once the page has taken the last one.
(() => {
  if (window.top !== window) return;
  const label = window.__TALLYROOK__?.label ?? "main";
  const say = (event, more) => console.error(`tallyrook-input: ${JSON.stringify({ label, type: event.type, ...more })}`);
  const listeners = {
    mousemove: (e) => say(e, { x: e.clientX, y: e.clientY }),
    mousedown: (e) => say(e, { button: e.button, count: e.detail }),
    mouseup: (e) => say(e, { button: e.button, count: e.detail }),
    keydown: (e) => say(e, { key: e.key, repeat: e.repeat }),
    keyup: (e) => say(e, { key: e.key }),
  };
  for (const [type, listener] of Object.entries(listeners))
    window.addEventListener(type, (event) => event.isTrusted && listener(event), { capture: true });
})();
