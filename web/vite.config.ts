import path from "node:path";
import { defineConfig, type Plugin } from "vitest/config";
import { checkLayers } from "./layers";

// The build stops on an import against the layers of src (layers.ts), with the same lines that
// src/layers.test.ts shows.
function layerCheck(): Plugin {
  let src = "";
  return {
    name: "tallyrook-layers",
    apply: "build",
    configResolved(config) {
      src = path.join(config.root, "src");
    },
    buildStart() {
      const problems = checkLayers(src);
      if (problems.length) this.error(`the layers of src are broken:\n  ${problems.join("\n  ")}`);
    },
  };
}

// The built page lists the stylesheet before the script, so the first render (the splash) is
// already styled; Vite itself writes the module script first.
function stylesheetFirst(): Plugin {
  return {
    name: "tallyrook-stylesheet-first",
    enforce: "post",
    transformIndexHtml(html) {
      const script = /\s*<script type="module"[^>]*><\/script>/.exec(html);
      if (!script || !html.includes('<link rel="stylesheet"')) return html;
      const withoutScript = html.replace(script[0], "");
      return withoutScript.replace(/(<link rel="stylesheet"[^>]*>)/, `$1${script[0]}`);
    },
  };
}

// The desktop program embeds dist/ whole, so the build must be deterministic and
// self-contained: no source maps, no external font or script addresses.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  plugins: [layerCheck(), stylesheetFirst()],
  // One script by design, read from the program's memory: its size warns from 1 MB only.
  build: { outDir: "dist", emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 1024 },
  test: { include: ["src/**/*.test.ts", "src/**/*.test.tsx"], environment: "node" },
});
