import { defineConfig } from "vitest/config";

// The desktop program embeds dist/ whole, so the build must be deterministic and
// self-contained: no source maps, no external font or script addresses.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  build: { outDir: "dist", emptyOutDir: true, sourcemap: false },
  test: { include: ["src/**/*.test.ts", "src/**/*.test.tsx"], environment: "node" },
});
