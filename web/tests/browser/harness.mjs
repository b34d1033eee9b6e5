// Shared set-up for the browser tests: a loopback test host on a fresh data folder and
// Debian's Chromium driven by playwright-core. No browser is ever downloaded.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const root = resolve(import.meta.dirname, "../../..");
export const testhostPath = process.env.TALLYROOK_TESTHOST ?? join(root, "build/bin/tallyrook-testhost");
export const chromiumPath = process.env.TALLYROOK_CHROMIUM ?? "/usr/bin/chromium";

// Where the page keeps the current tournament's id.
export const CURRENT_TOURNAMENT_KEY = "tallyrook.currentTournamentId";

// How long a test waits for what runs beside it (the test host's start and end, a program, a
// helper): only a hang takes that long, also on a loaded machine.
export const WAIT_MS = 120_000;

/**
 * What `promise` settles with, or a failure that names `what` when it has not settled within
 * `ms` (by default WAIT_MS). A promise that settles after the bound settles unheard.
 */
export async function within(promise, what, ms = WAIT_MS) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: still waited for after ${ms / 1000} s`)), ms);
  });
  Promise.resolve(promise).catch(() => {});
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// Starts the test host with further arguments after its data folder; resolves with
// { url, dataDir, stop }. A host that has not started or ended within WAIT_MS is killed,
// and that fails.
export async function startTestHost(dataDir = mkdtempSync(join(tmpdir(), "tallyrook-web-")), args = []) {
  const child = spawn(testhostPath, ["--data-dir", dataDir, ...args], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const exited = new Promise((r) => child.once("exit", r));
  const url = await within(
    new Promise((resolveUrl, reject) => {
      void exited.then((code) => reject(new Error(`test host exited with ${code}`)));
      lines.once("line", (line) => {
        const m = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
        if (m) resolveUrl(m[1]);
        else reject(new Error(`unexpected first line: ${line}`));
      });
    }),
    "the test host's start",
  ).catch((error) => {
    child.kill("SIGKILL");
    throw error;
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill("SIGTERM");
      await within(exited, "the test host's end after SIGTERM").catch((error) => {
        child.kill("SIGKILL");
        throw error;
      });
    }
  };
  return { url, dataDir, stop, removeData: () => rmSync(dataDir, { recursive: true, force: true }) };
}

// Runs commands on the test host at `url`, as the main window would; a refused command throws
// its text.
export function commandRunner(url) {
  return async (name, args = {}) => {
    const response = await fetch(`${url}/invoke/${name}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
    const value = await response.json();
    if (response.status !== 200) throw new Error(`${name}: ${value}`);
    return value;
  };
}

export async function launchBrowser() {
  const userDataDir = mkdtempSync(join(tmpdir(), "tallyrook-chromium-"));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      "--disable-quic",
    ],
    viewport: { width: 1280, height: 800 },
  });
  // Every wait for the browser (a navigation, an element, a screenshot's fonts, a new window)
  // has a bound generous for a busy machine, where Chromium can take longer than Playwright's
  // default 30 s.
  context.setDefaultTimeout(120_000);
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Once this returns, every request that `page` sent before it has been seen by the test (its
// request events and route handlers): the page's requests go out in order, and this one, a
// harmless read, goes out after them.
export async function requestsSeen(page) {
  await page.evaluate(async () => {
    const response = await fetch("/invoke/get_app_config", { method: "POST", body: "{}" });
    await response.text();
  });
}

// One test host (started with `args`) and one browser for a test file.
export async function openSession(args = []) {
  const host = await startTestHost(undefined, args);
  const browser = await launchBrowser();
  return {
    host,
    context: browser.context,
    async newPage(path = "/") {
      const page = await browser.context.newPage();
      await page.goto(host.url + path);
      return page;
    },
    invoke: commandRunner(host.url),
    // Makes the tournament current in the page (a page of the program) and opens `path` with it.
    async selectTournament(page, tournamentId, path) {
      await page.evaluate(([key, id]) => window.localStorage.setItem(key, id), [CURRENT_TOURNAMENT_KEY, tournamentId]);
      await page.goto(host.url + path);
      // The page that was open before may have written its own choice back before it left; then
      // the choice is made in the bar, as a user would. A page takes its view settings once the
      // tournament is current, so the test goes on only then (clicks before would be undone).
      const bar = page.locator("select[aria-label='ทัวร์นาเมนต์ปัจจุบัน']");
      await bar.locator(`option[value="${tournamentId}"]`).waitFor({ state: "attached" });
      if ((await bar.inputValue()) !== tournamentId) await bar.selectOption(tournamentId);
      await page.waitForFunction(
        (id) => document.querySelector("select[aria-label='ทัวร์นาเมนต์ปัจจุบัน']")?.value === id,
        tournamentId,
      );
    },
    // Creates a tournament (`fields` over a plain one) of `count` men in individual play, each
    // as `athlete(i)` changes him; answers its id and the athletes as stored (newest first).
    async tournamentOf(count, athlete = () => ({}), fields = {}) {
      const invoke = commandRunner(host.url);
      const { id } = await invoke("create_tournament", { name: `${count} คน`, eventDate: null, venue: null, format: "hat", ...fields });
      await invoke("import_athletes", {
        tournamentId: id,
        athletes: Array.from({ length: count }, (_, i) => ({
          name: `ผู้เล่น ที่${i}`, age: 30, sex: "male", province: "ตาก", matchType: "บุคคล", ...athlete(i),
        })),
      });
      return { tournamentId: id, athletes: await invoke("get_athletes", { tournamentId: id }) };
    },
    async close() {
      await browser.close();
      await host.stop();
      host.removeData();
    },
  };
}

/** Types into the picker of one member slot of the team or pair form and takes the first athlete offered. */
export async function pickMember(page, slot, query) {
  const picker = page.locator("form ol > li").nth(slot).locator("input");
  await picker.click();
  await picker.fill(query);
  await page.locator("form ol [role=option]").first().waitFor();
  await picker.press("Enter");
}
