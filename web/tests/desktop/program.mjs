// The desktop test driver (build/bin/tallyrook-desktop-driver) as the desktop tests and benches
// run it: a copy in a folder of its own with its data folder beside it, filled first through the
// test host, a home folder of its own, no session bus, and a script of the test in its pages
// whose console lines arrive on standard error. Needs an X display.
import { spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { commandRunner, startTestHost } from "../browser/harness.mjs";

const root = resolve(import.meta.dirname, "../../..");
export const driverPath = process.env.TALLYROOK_DESKTOP_DRIVER ?? join(root, "build/bin/tallyrook-desktop-driver");

/**
 * A copy of the driver in a new folder, its data folder filled by `seed` (given a command runner
 * on the test host); answers { work, program, seeded, remove }.
 */
export async function prepareProgram(prefix, seed) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const app = join(work, "app");
  mkdirSync(app);
  mkdirSync(join(work, "home"));
  const program = join(app, "tallyrook-desktop-driver");
  copyFileSync(driverPath, program);
  const host = await startTestHost(join(app, "data"));
  let seeded;
  try {
    seeded = await seed(commandRunner(host.url));
  } finally {
    await host.stop();
  }
  return { work, program, seeded, remove: () => rmSync(work, { recursive: true, force: true }) };
}

/**
 * Starts the prepared program with `script` in its pages. Answers the child process, a function
 * that waits for a line of standard error matching a pattern (the first since the start; it
 * answers its match), all lines so far, and a function that ends the program.
 */
export function startProgram({ work, program }, script) {
  const scriptFile = join(work, "page-script.js");
  writeFileSync(scriptFile, script);
  const home = join(work, "home");
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_CONFIG_HOME: join(home, ".config"),
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
  const child = spawn(program, ["--script", scriptFile], { env, stdio: ["ignore", "ignore", "pipe"] });
  const lines = [];
  const waiting = [];
  createInterface({ input: child.stderr }).on("line", (line) => {
    lines.push(line);
    for (const w of [...waiting]) {
      const match = w.pattern.exec(line);
      if (match) {
        waiting.splice(waiting.indexOf(w), 1);
        w.resolve(match);
      }
    }
  });
  const exited = new Promise((resolveExit) => child.once("exit", (code, signal) => resolveExit(code ?? signal)));
  let ended = null;
  exited.then((code) => {
    ended = code;
    for (const w of waiting.splice(0)) w.reject(new Error(`the program ended (${code}) before ${w.pattern}:\n${lines.join("\n")}`));
  });
  const line = (pattern, ms = 60000) =>
    new Promise((resolveLine, reject) => {
      const seen = lines.map((l) => pattern.exec(l)).find(Boolean);
      if (seen) return resolveLine(seen);
      if (ended !== null) return reject(new Error(`the program ended (${ended}) before ${pattern}:\n${lines.join("\n")}`));
      const timer = setTimeout(() => reject(new Error(`no line ${pattern} within ${ms / 1000} s:\n${lines.join("\n")}`)), ms);
      waiting.push({
        pattern,
        resolve: (match) => (clearTimeout(timer), resolveLine(match)),
        reject: (error) => (clearTimeout(timer), reject(error)),
      });
    });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    return exited;
  };
  return { child, line, lines, stop, exited };
}
