// The print bench's part inside the program (bench/prints-desktop.mjs), after lines that define
// TOURNAMENT_ID and the helpers of page-helpers.js. The main window makes the tournament current
// and prints, as an official does, the registration list (Export, PDF), the ranking of the men
// (Export, PDF) and the grouping page's score cards, each timed from the press until the page is
// back (its menu or buttons usable again); the markup each print hands to the engine is kept as
// the engine gets it (at its beforeprint event). Then the floor: each kept markup, put in place
// of the page as static markup, printed straight through the same bridge, timed until the print
// is answered (or, as the page's own print, 5 s after the page has printed). Reports are console lines "bench-prints: <kind> <JSON>" (standard error), each
// with the time it was said (Date.now()): "start" and "end" of each print, ours and the floor's.
/* global TOURNAMENT_ID, openSidebarPage, sleep, until */
(() => {
  if (window.top !== window || window.__TALLYROOK__.label !== "main") return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`bench-prints: ${kind} ${JSON.stringify({ ...value, at: Date.now() })}`);
  const enabled = (text) =>
    [...document.querySelectorAll("button, a")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text) => (await until(`"${text}"`, () => enabled(text), 120000)).click();
  const main = () => document.querySelector("main");

  // What the engine is handed: the page's body, the root's paper mode, and the print's paper.
  let kept = null;
  window.addEventListener("beforeprint", () => {
    const root = document.documentElement;
    kept = { body: document.body.innerHTML, paper: root.getAttribute("data-paper"), style: root.getAttribute("style") };
  });

  const viaMenu = (done) => async () => {
    await click("Export ▾");
    await click("📄");
    await sleep(50);
    await until("the end of the print", done, 900000);
  };
  const PRINTS = [
    {
      name: "registration list",
      open: async () => {
        await openSidebarPage("ลงทะเบียน");
        await until("the athletes", () => main()?.querySelector('table[data-export-title^="นักกีฬา"] tbody tr[data-row-key]'), 120000);
      },
      print: viaMenu(() => enabled("Export ▾")),
    },
    {
      name: "ranking",
      open: async () => {
        await openSidebarPage("ผลการแข่งขัน/อันดับ");
        await until("the standings", () => main()?.querySelector("table[data-export-title] tbody tr td"), 120000);
      },
      print: viaMenu(() => enabled("Export ▾")),
    },
    {
      name: "score cards",
      layout: { orientation: "landscape", margin: 6 },
      open: async () => {
        await openSidebarPage("จัดกลุ่ม");
        await click("จัดกลุ่มแข่ง");
        await until("the groups", () => enabled("🖨️ ใบบันทึกคะแนน"), 120000);
      },
      print: async () => {
        await click("🖨️ ใบบันทึกคะแนน");
        await until("the print mode", () => document.querySelector("[data-print-mode]"));
        await until("the end of the print mode", () => !document.querySelector("[data-print-mode]"), 900000);
      },
    },
  ];

  async function drive() {
    const floors = [];
    for (const print of PRINTS) {
      await print.open();
      await sleep(1000);
      kept = null;
      say("start", { print: print.name, side: "ours" });
      await print.print();
      say("end", { print: print.name, side: "ours" });
      floors.push({ ...print, kept });
      // Room for the page to be put back and fall idle before the next print.
      await sleep(15000);
    }
    // The floor: the same markup printed by the engine alone, the page's scripts out of the way.
    for (const { name, layout, kept: markup } of floors) {
      const root = document.documentElement;
      document.body.innerHTML = markup.body;
      if (markup.paper === null) root.removeAttribute("data-paper");
      else root.setAttribute("data-paper", markup.paper);
      if (markup.style === null) root.removeAttribute("style");
      else root.setAttribute("style", markup.style);
      await document.fonts.ready;
      await sleep(1000);
      say("start", { print: name, side: "floor" });
      // As the page's own print does: done when answered, or a moment after the page has printed.
      const printed = new Promise((resolve) => window.addEventListener("afterprint", () => setTimeout(resolve, 5000), { once: true }));
      await Promise.race([window.__TALLYROOK__.invoke("plugin:webview|print", { fileName: `floor ${name}`, ...layout }), printed]);
      say("end", { print: name, side: "floor" });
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
