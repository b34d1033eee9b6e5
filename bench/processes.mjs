// The processes of a program run by a bench: the program and every process it started, with
// theirs (the web engine's network and web processes), read from /proc.
import { readFileSync, readdirSync } from "node:fs";

/** The ids of `rootPid` and of all the processes below it. */
export function processTree(rootPid) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [String(rootPid)];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}
