// The folders of src are layers, bottom to top (web/README.md draws them): a file imports only
// from its own folder and the folders below it, and no files import each other in a circle,
// type imports included. This reads every import of src, tests left out, and names each one
// that breaks the order, as the native build refuses an include against its layers. The web
// build runs it (vite.config.ts) and so does src/layers.test.ts.

import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import ts from "typescript";

/** The folders of src, bottom to top. The files directly in src (the entry) stand above them all. */
const LAYERS = [
  "domain",
  "platform",
  "paper",
  "widgets",
  "tournaments",
  "export",
  "registration",
  "scoring",
  "prizes",
  "dashboard",
  "update",
  "help",
  "app",
];
const ENTRY = LAYERS.length;

const isTest = (file: string) => /\.test\.tsx?$/.test(file);
const isSource = (file: string) => /\.tsx?$/.test(file) && !isTest(file);

/** The layer of a file by its path under src: its folder's place in LAYERS, or null when the folder has none. */
function layerOf(file: string): number | null {
  const slash = file.indexOf("/");
  if (slash < 0) return ENTRY;
  const index = LAYERS.indexOf(file.slice(0, slash));
  return index < 0 ? null : index;
}

/** The file a relative import names, as the bundler finds it; null when there is none. */
function resolveImport(from: string, specifier: string, files: ReadonlySet<string>): string | null {
  const base = path.posix.join(path.posix.dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]) {
    if (files.has(candidate)) return candidate;
  }
  return null;
}

interface Import {
  from: string;
  specifier: string;
  /** The imported file, or null when the import names no file of src. */
  to: string | null;
}

/** Every relative import of the source files (tests left out): static, type-only, re-export and dynamic. */
function importsOf(sources: ReadonlyMap<string, string>): Import[] {
  const files = new Set(sources.keys());
  const imports: Import[] = [];
  for (const [from, text] of sources) {
    if (!isSource(from)) continue;
    for (const { fileName: specifier } of ts.preProcessFile(text, true, true).importedFiles) {
      if (!specifier.startsWith(".")) continue;
      imports.push({ from, specifier, to: resolveImport(from, specifier, files) });
    }
  }
  return imports;
}

/** One line per import that names no file, leaves the layers, or reaches a layer above its own. */
export function layerViolations(sources: ReadonlyMap<string, string>): string[] {
  const problems: string[] = [];
  for (const file of sources.keys()) {
    if (isSource(file) && layerOf(file) === null) {
      problems.push(`${file}: its folder is no layer; give it its place in LAYERS and in web/README.md`);
    }
  }
  for (const { from, specifier, to } of importsOf(sources)) {
    const own = layerOf(from);
    if (to === null) {
      problems.push(`${from} imports ${specifier}, which names no file of src`);
      continue;
    }
    const target = layerOf(to);
    if (own === null || target === null || target <= own) continue;
    const name = (layer: number) => (layer === ENTRY ? "the entry" : LAYERS[layer]);
    problems.push(`${from} imports ${specifier}: ${name(target)} sits above ${name(own)}`);
  }
  return problems;
}

/** One line per circle of files that import each other, shortest circle through its first file. */
export function importCycles(sources: ReadonlyMap<string, string>): string[] {
  const edges = new Map<string, Set<string>>();
  for (const { from, to } of importsOf(sources)) {
    if (to === null || !isSource(to)) continue;
    if (!edges.has(from)) edges.set(from, new Set());
    edges.get(from)!.add(to);
  }
  const next = (file: string) => edges.get(file) ?? new Set<string>();

  // Tarjan's strongly connected components; every component of more than one file, or a file
  // that imports itself, holds a circle.
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const components: string[][] = [];
  const visit = (file: string) => {
    index.set(file, index.size);
    low.set(file, index.get(file)!);
    stack.push(file);
    onStack.add(file);
    for (const to of next(file)) {
      if (!index.has(to)) {
        visit(to);
        low.set(file, Math.min(low.get(file)!, low.get(to)!));
      } else if (onStack.has(to)) {
        low.set(file, Math.min(low.get(file)!, index.get(to)!));
      }
    }
    if (low.get(file) !== index.get(file)) return;
    const component: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      component.push(member);
    } while (member !== file);
    if (component.length > 1 || next(file).has(file)) components.push(component.sort());
  };
  for (const file of [...sources.keys()].sort()) if (isSource(file) && !index.has(file)) visit(file);

  return components.map((component) => {
    // The shortest way from the first file back to itself, inside its component.
    const start = component[0];
    const inside = new Set(component);
    const cameFrom = new Map<string, string>();
    const queue = [start];
    for (let i = 0; i < queue.length && !cameFrom.has(start); i++) {
      for (const to of next(queue[i])) {
        if (!inside.has(to) || cameFrom.has(to)) continue;
        cameFrom.set(to, queue[i]);
        queue.push(to);
      }
    }
    const between: string[] = [];
    for (let file = cameFrom.get(start)!; file !== start; file = cameFrom.get(file)!) between.unshift(file);
    return [start, ...between, start].join(" -> ");
  });
}

/** Every file under src by its path relative to src, with its text (code files only). */
export function readSources(root: string, folder = "", sources = new Map<string, string>()): Map<string, string> {
  for (const entry of readdirSync(path.join(root, folder), { withFileTypes: true })) {
    const file = folder === "" ? entry.name : `${folder}/${entry.name}`;
    if (entry.isDirectory()) readSources(root, file, sources);
    else sources.set(file, /\.tsx?$/.test(file) ? readFileSync(path.join(root, file), "utf8") : "");
  }
  return sources;
}

/** Every problem of the folder src: imports against the order, then circles. */
export function checkLayers(srcFolder: string): string[] {
  const sources = readSources(srcFolder);
  return [...layerViolations(sources), ...importCycles(sources)];
}
