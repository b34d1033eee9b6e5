import autoprefixer from "autoprefixer";
import path from "node:path";
import tailwindcss from "tailwindcss";
import { defineConfig, type Plugin } from "vitest/config";
import { checkCommandKeys } from "./command-keys";
import { checkLayers } from "./layers";
import { elementRules } from "./src/paper/element-rules";
import { paperMode } from "./src/paper/paper-mode";

// The build stops on what a check of src finds, with the same lines that the check's test shows:
// an import against the layers of src (layers.ts, src/layers.test.ts), or an argument key that
// the command map and command-names.json do not share (command-keys.ts,
// src/platform/command-keys.test.ts).
function sourceCheck(name: string, heading: string, check: (src: string) => string[]): Plugin {
  let src = "";
  return {
    name,
    apply: "build",
    configResolved(config) {
      src = path.join(config.root, "src");
    },
    buildStart() {
      const problems = check(src);
      if (problems.length) this.error(`${heading}:\n  ${problems.join("\n  ")}`);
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
  // The stylesheet: Tailwind CSS, no rule for every element's pseudo-elements
  // (src/paper/element-rules.ts), its paper mode (src/paper/paper-mode.ts), the engines' prefixes.
  css: { postcss: { plugins: [tailwindcss(), elementRules(), paperMode(), autoprefixer()] } },
  plugins: [
    sourceCheck("tallyrook-layers", "the layers of src are broken", checkLayers),
    sourceCheck("tallyrook-command-keys", "the command map and command-names.json differ", (src) =>
      checkCommandKeys(path.join(src, "platform")),
    ),
    stylesheetFirst(),
  ],
  // One script by design, read from the program's memory: its size warns from 1 MB only.
  build: { outDir: "dist", emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 1024 },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // Bounds for a loaded machine, where a test's renders in jsdom take many times their usual
    // time (the default 5 s cut one short beside stress-ng); a test that hangs still fails.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    setupFiles: ["src/test-setup.ts"],
  },
});
