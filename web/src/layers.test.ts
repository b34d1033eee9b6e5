// The layer check of layers.ts on src itself, and on a small fixture that shows what it names.

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { describe, expect, it } from "vitest";
import { importCycles, layerViolations, readSources } from "../layers";

describe("layers of src", () => {
  const sources = readSources(path.dirname(fileURLToPath(import.meta.url)));

  it("imports only from its own folder and the folders below it", () => {
    expect(sources.has("main.tsx")).toBe(true);
    expect(layerViolations(sources)).toEqual([]);
  });

  it("has no files that import each other in a circle", () => {
    expect(importCycles(sources)).toEqual([]);
  });

  it("names an import against the order, a circle and a folder that is no layer", () => {
    const fixture = new Map([
      ["domain/records.ts", 'import type { Bar } from "../app/bar";'],
      // One layer up is as wrong as many (while the entry, one above app, imports it).
      ["platform/adapter.ts", 'import { Menu } from "../widgets/Menu";'],
      ["widgets/Menu.tsx", "export const Menu = 1;"],
      ["app/bar.tsx", 'import "./baz";\nexport type Bar = 1;'],
      ["app/baz.ts", 'export { Bar } from "./bar";\nimport("./missing");'],
      ["app/bar.test.ts", 'import "../entry";'],
      ["entry.ts", 'import "./app/bar";'],
      ["loose/thing.ts", ""],
    ]);
    expect(layerViolations(fixture)).toEqual([
      "loose/thing.ts: its folder is no layer; give it its place in LAYERS and in web/README.md",
      "domain/records.ts imports ../app/bar: app sits above domain",
      "platform/adapter.ts imports ../widgets/Menu: widgets sits above platform",
      "app/baz.ts imports ./missing, which names no file of src",
    ]);
    expect(importCycles(fixture)).toEqual(["app/bar.tsx -> app/baz.ts -> app/bar.tsx"]);
  });

  // A real build of a small fixture through vite.config.ts: no time limit, since a loaded
  // machine takes what it takes.
  it("stops the web build with the same lines", { timeout: 0 }, async () => {
    const root = mkdtempSync(path.join(tmpdir(), "tallyrook-layers-"));
    try {
      const files = {
        "index.html": '<script type="module" src="/src/main.ts"></script>',
        "src/main.ts": 'import "./domain/rules";',
        "src/domain/rules.ts": 'import "../app/start";',
        "src/app/start.ts": "export {};",
      };
      for (const [file, text] of Object.entries(files)) {
        mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
        writeFileSync(path.join(root, file), text);
      }
      const config = fileURLToPath(new URL("../vite.config.ts", import.meta.url));
      await expect(build({ configFile: config, root, logLevel: "silent", build: { write: false } })).rejects.toThrow(
        "domain/rules.ts imports ../app/start: app sits above domain",
      );
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
});
