/** @type {import('tailwindcss').Config} */
export default {
  content: ["./index.html", "./src/**/*.{ts,tsx}"],
  theme: {
    extend: {
      colors: { primary: "#2D5016", secondary: "#8B4513" },
      fontFamily: { sans: ["Sarabun", '"Noto Sans Thai"', "sans-serif"] },
    },
  },
  plugins: [],
  // The defaults of the transform, ring, shadow and filter utilities go on the elements that use
  // them, not on every element: custom properties set on every element give every element a copy
  // of them, which a print of thousands of rows pays in the engine's time and memory.
  experimental: { optimizeUniversalDefaults: true },
};
