// The print bench's part inside the program (bench/prints-desktop.mjs), after lines that define
// TOURNAMENT_ID, ONLY (the names of the prints to make, or null for all) and the helpers of
// page-helpers.js. The main window makes the tournament current
// and prints every kind of print, as an official presses for it, each timed from the press until
// the page is back (its buttons usable again). As the engine starts printing (its beforeprint
// event), the rows and columns the print holds are read off the page: the bench prints them as
// plain HTML in a bare engine for its floor. Reports are console lines "bench-prints: <kind>
// <JSON>" (standard error), each with the time it was said (Date.now()): of each print its
// "start" (the press), "engine" and "content" (the engine starts printing), "printed" (the
// engine has printed) and "end" (the page is back), then "done".
/* global TOURNAMENT_ID, ONLY, openSidebarPage, sleep, until */
(() => {
  if (window.top !== window || window.__TALLYROOK__.label !== "main") return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`bench-prints: ${kind} ${JSON.stringify({ ...value, at: Date.now() })}`);
  const enabled = (text) =>
    [...document.querySelectorAll("button, a")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text) => (await until(`"${text}"`, () => enabled(text), 120000)).click();
  const main = () => document.querySelector("main");

  // What a print holds: the score card sheets (each one's title, gates, totals and the names of
  // its rows), or the rows and columns of every table it prints, each table's head and body.
  const text = (element) => element.textContent.replace(/\s+/g, " ").trim();
  const cells = (row) => [...row.cells].map((cell) => ({ text: text(cell), colSpan: cell.colSpan, rowSpan: cell.rowSpan }));
  function printed() {
    const sheets = [...document.querySelectorAll("[data-score-card-sheet]")];
    if (sheets.length > 0) {
      return {
        sheets: sheets.map((sheet) => {
          const heads = [...sheet.querySelectorAll("thead th")].map(text);
          return {
            title: text(sheet.querySelector("header > div")),
            gates: heads.filter((head) => head.startsWith("เกท")).length,
            totals: heads.filter((head) => head.startsWith("รวม")).length,
            rows: [...sheet.querySelectorAll("tbody tr")].map((row) => [text(row.cells[1])]),
          };
        }),
      };
    }
    // The tables as the page has them (not their parts, which the print cuts them into).
    const tables = document.querySelectorAll("table:is([data-paper-parted], [data-paper-cut]):not([data-paper-part])");
    return {
      tables: [...tables].map((table) => ({
        head: [...(table.tHead?.rows ?? [])].map(cells),
        body: [...table.tBodies, ...(table.tFoot ? [table.tFoot] : [])].flatMap((section) => [...section.rows].map(cells)),
        fontPx: parseFloat(getComputedStyle(table.querySelector("td") ?? table).fontSize),
      })),
    };
  }
  let printing = null;
  window.addEventListener("beforeprint", () => {
    if (!printing) return;
    say("engine", { print: printing });
    say("content", { print: printing, content: printed() });
  });
  window.addEventListener("afterprint", () => printing && say("printed", { print: printing }));

  // Once the page shows a table with rows, or, on a page without one, a moment after it opened.
  const shown = () =>
    until("the page's rows", () => main()?.querySelector("table tbody tr td"), 10000).catch(() => undefined);
  const viaMenu = async () => {
    await click("Export ▾");
    await click("📄");
    await sleep(50);
    await until("the end of the print", () => enabled("Export ▾"), 3600000);
  };
  const grouping = (button) => async () => {
    await click(button);
    await until("the print mode", () => document.querySelector("[data-print-mode]"), 3600000);
    await until("the end of the print mode", () => !document.querySelector("[data-print-mode]"), 3600000);
  };
  const page = (label) => async () => {
    await openSidebarPage(label);
    await shown();
  };
  const PRINTS = [
    { name: "registration list", open: page("ลงทะเบียน"), print: viaMenu },
    {
      name: "group list",
      open: async () => {
        await openSidebarPage("จัดกลุ่ม");
        await click("จัดกลุ่มแข่ง");
        await until("the groups", () => enabled("🖨️ ใบบันทึกคะแนน"), 120000);
        await shown();
      },
      print: viaMenu,
    },
    { name: "sign-in sheet", open: async () => {}, print: grouping("🖨️ ใบลงทะเบียนผู้มาแข่งขัน") },
    { name: "score cards", layout: { orientation: "landscape", margin: 6 }, open: async () => {}, print: grouping("🖨️ ใบบันทึกคะแนน") },
    { name: "handicap", open: page("แฮนดิแคป"), print: viaMenu },
    { name: "ranking", open: page("ผลการแข่งขัน/อันดับ"), print: viaMenu },
    {
      name: "pair ranking",
      open: async () => {
        await click("คู่ผสม");
        await shown();
      },
      print: viaMenu,
    },
    { name: "awards", open: page("รางวัล"), print: viaMenu },
    { name: "budget", open: page("งบประมาณ"), print: viaMenu },
  ];

  async function drive() {
    for (const print of PRINTS) {
      await print.open();
      if (ONLY && !ONLY.includes(print.name)) continue;
      await sleep(2000);
      printing = print.name;
      say("start", { print: print.name, layout: print.layout ?? { orientation: "portrait", margin: 12 } });
      await print.print();
      say("end", { print: print.name });
      printing = null;
      // Room for the page to be put back and fall idle before the next print.
      await sleep(15000);
    }
    say("done", {});
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive()
      .catch((e) => say("fault", { message: e && e.message ? e.message : String(e) }))
      .finally(() => window.__TALLYROOK__.invoke("plugin:window|close", {}));
  });
})();
