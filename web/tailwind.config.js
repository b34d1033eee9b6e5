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
};
