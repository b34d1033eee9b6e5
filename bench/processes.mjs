// The processes of a program run by a bench: the program and every process it started, with
// theirs (the web engine's network and web processes), read from /proc.
import { readFileSync, readdirSync } from "node:fs";

/** The text of a file of /proc, or "" once its process is gone. */
export function readProc(path) {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return "";
  }
}

/** The ids of `rootPid` and of all the processes below it. */
export function processTree(rootPid) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    const stat = readProc(`/proc/${pid}/stat`);
    if (stat) parents.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  }
  const tree = [String(rootPid)];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

/** The web processes of the program `rootPid` (one per window), in the order they started. */
export function webProcesses(rootPid) {
  return processTree(rootPid).filter((pid) => readProc(`/proc/${pid}/comm`).startsWith("WebKitWebProces"));
}

// Clock ticks a second in /proc/<pid>/stat (USER_HZ).
const TICKS = 100;

/** The processor time, user and system, that process `pid` has used, in ms; 0 once it is gone. */
export function cpuMs(pid) {
  const stat = readProc(`/proc/${pid}/stat`);
  if (!stat) return 0;
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS;
}

/** The resident (RSS) and proportional (PSS) set size of process `pid`, in MB; 0 once it is gone. */
export function memoryOf(pid) {
  const rollup = readProc(`/proc/${pid}/smaps_rollup`);
  const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
  return { rss: kb("Rss") / 1024, pss: kb("Pss") / 1024 };
}
