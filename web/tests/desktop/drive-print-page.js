// The print-page test's part inside the program (print-page.test.mjs): added to every page of the
// desktop test driver before the page's own scripts, after lines that define TOURNAMENT_ID and the
// helpers of page-helpers.js. It makes that tournament current and, in the first run of the
// program ("top"):
//   1. presses Export ▾ → 📄 on the registration list the moment the page offers it, and another
//      page in the sidebar (the ranking) right after, and says what the menu and the link showed
//      then ("chose") and once the ranking has opened ("followed");
//   2. on the grouping page at its top, prints the sign-in sheet, the score cards and the group
//      list (Export ▾ → 📄), and says which row of cards stood at the top of the page before
//      each print and after it ("place").
// In the second run ("half") it does 2. with the page scrolled half-way down. In the third
// ("input") it says where the score cards' button and the first group's box for a new player
// are ("ready"), when the engine starts printing ("printing"), when the page has taken what was
// sent during the print ("back"), and what the box holds after two keys more, with the presses
// the page saw and how many prints it made ("typed"). The fourth ("held") and the fifth ("storm")
// are heldDuringPrint's and stormDuringPrint's below. Each run names its round first
// ("round"), then closes the window, which ends the program. A fault is reported as kind
// "fault". Reports are console lines "drive-print-page: <kind> <JSON>" (standard error).
/* global TOURNAMENT_ID, openSidebarPage, painted, sleep, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-print-page")) return;
  sessionStorage.setItem("drive-print-page", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  // The runs of the program, one after the other on the same data.
  const ROUNDS = ["top", "half", "input", "held", "storm"];
  const round = ROUNDS[ROUNDS.indexOf(localStorage.getItem("drive-print-page:round")) + 1] ?? ROUNDS[0];
  localStorage.setItem("drive-print-page:round", round);
  const say = (kind, value) => console.error(`drive-print-page: ${kind} ${JSON.stringify(value)}`);

  const enabled = (text) =>
    [...document.querySelectorAll("button, a")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text, ms) => (await until(`"${text}"`, () => enabled(text), ms)).click();
  const main = () => document.querySelector("main");
  const sidebarLink = (label) => [...document.querySelectorAll("aside nav a")].find((a) => a.textContent.trim() === label);
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

  // The row of cards standing at the top of the main area (the first whose bottom is below its
  // top), and how far its top lies above the main area's.
  function topRow() {
    const view = main().getBoundingClientRect();
    const row = [...main().querySelectorAll("[data-row-key]")].find((r) => r.getBoundingClientRect().bottom > view.top + 1);
    if (!row) return null;
    const box = row.getBoundingClientRect();
    return { index: Number(row.dataset.index), above: view.top - box.top, height: box.height, scrollTop: main().scrollTop };
  }

  // Once the fonts are in and the row at the top has stood still for five frames.
  async function still() {
    await painted();
    let last = JSON.stringify(topRow());
    for (let same = 0, frames = 0; same < 5; frames++) {
      if (frames > 6000) throw new Error(`the page did not stand still: ${last}`);
      await frame();
      const now = JSON.stringify(topRow());
      same = now === last ? same + 1 : 0;
      last = now;
    }
  }

  async function registrationThenRanking() {
    await openSidebarPage("ลงทะเบียน");
    await until("the Export menu", () => enabled("Export ▾"));
    await click("Export ▾");
    await click("📄");
    // At once, as an official who changes their mind: the print is still waiting for the list.
    const ranking = sidebarLink("ผลการแข่งขัน/อันดับ");
    ranking.click();
    await painted();
    say("chose", {
      path: location.pathname,
      menus: [...document.querySelectorAll("button[aria-haspopup=menu]")].map((menu) => menu.textContent.trim()),
      busy: ranking.getAttribute("aria-busy"),
    });
    await until("the ranking page", () => [...main().querySelectorAll("h1")].some((h) => h.textContent === "การจัดอันดับ"), 300000);
    await painted();
    say("followed", { path: location.pathname, busy: ranking.getAttribute("aria-busy") });
  }

  // Each print of the grouping page: how it is pressed, and how the page shows it under way and
  // over (the print mode of its sheets; the Export menu busy).
  const printMode = () => document.querySelector("[data-print-mode]") !== null;
  const exportBusy = () => !enabled("Export ▾");
  const prints = [
    { print: "sign-in", press: () => click("🖨️ ใบลงทะเบียนผู้มาแข่งขัน"), underWay: printMode },
    { print: "cards", press: () => click("🖨️ ใบบันทึกคะแนน"), underWay: printMode },
    {
      print: "list",
      press: async () => {
        await click("Export ▾");
        await click("📄");
      },
      underWay: exportBusy,
    },
  ];

  async function groupsPrints() {
    await openSidebarPage("จัดกลุ่ม");
    await until("the group cards", () => main().querySelector("[data-row-key]"), 120000);
    await still();
    if (round === "half") {
      main().scrollTop = Math.round((main().scrollHeight - main().clientHeight) / 2);
      await still();
    }
    for (const { print, press, underWay } of prints) {
      const before = topRow();
      await press();
      await until(`the print of ${print} under way`, underWay);
      await until(`the end of the print of ${print}`, () => !underWay(), 600000);
      await still();
      say("place", { print, before, after: topRow(), height: main().scrollHeight });
    }
  }

  const centre = (element) => {
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  };

  // The score cards printed by a press of the X pointer; while the engine prints them, a click
  // into the first group's box, four keys and Return (by the test, with the X pointer and
  // keyboard): the click was made over the print view and goes nowhere, the keys go where the
  // focus was (the cards' button, which Return presses again: that is the same print). Once the
  // page has taken them it says "back", and the test clicks into the box and types two keys more.
  async function inputWhilePrinting() {
    await openSidebarPage("จัดกลุ่ม");
    await until("the group cards", () => main().querySelector("[data-row-key]"), 120000);
    await still();
    const box = main().querySelector('[data-row-key] input[placeholder^="+ พิมพ์ชื่อ"]');
    const cards = enabled("🖨️ ใบบันทึกคะแนน");
    const seen = [];
    const seenAs = (event) =>
      [event.type, event.key, event.target === box ? "box" : event.target.tagName?.toLowerCase()].filter(Boolean).join(" ");
    for (const type of ["mousedown", "keydown"]) window.addEventListener(type, (event) => seen.push(seenAs(event)), true);
    let prints = 0;
    window.addEventListener("beforeprint", () => {
      prints++;
      seen.push("printing");
      say("printing", {});
    });
    say("ready", { cards: centre(cards), box: centre(box) });
    await until("the print of the score cards under way", printMode);
    await until("the end of the print of the score cards", () => !printMode(), 600000);
    await until("Return taken", () => seen.includes("keydown Enter button"), 120000).catch(() => {});
    await still();
    say("back", { seen });
    await until("the two keys", () => box.value.length >= 2, 120000).catch(() => {});
    await still();
    say("typed", { value: box.value, focused: document.activeElement === box, seen, prints });
  }

  // Input made with the X pointer (by the test) while a print holds the page: on the registration
  // list, the tab แบบคู่ clicked half a second after Export ▾ → 📄 (the window shows the print
  // view then); on the grouping page, the sidebar's รางวัล clicked 150 ms after 🖨️
  // ใบลงทะเบียนผู้มาแข่งขัน (the page still stands as it stood). Says where to click ("list",
  // "menu", "groups"), which tab stands pressed once the list has printed ("listed"), and where the
  // program is once the grouping page has printed ("followed").
  async function heldDuringPrint() {
    await openSidebarPage("ลงทะเบียน");
    await until("the Export menu", () => enabled("Export ▾"));
    await still();
    const tab = (label) => [...document.querySelectorAll("button[aria-pressed]")].find((b) => b.textContent.trim().startsWith(label));
    // The tabs at the top of the main area, and the Export menu in sight below them.
    tab("แบบคู่").scrollIntoView({ block: "start" });
    const menu = enabled("Export ▾");
    if (menu.getBoundingClientRect().bottom > main().getBoundingClientRect().bottom) menu.scrollIntoView({ block: "end" });
    await still();
    say("list", { menu: centre(menu), pairs: centre(tab("แบบคู่")) });
    await until("the Export menu open", () => enabled("📄"));
    say("menu", { pdf: centre(enabled("📄")) });
    await until("the print of the list under way", exportBusy);
    await until("the end of the print of the list", () => !exportBusy(), 600000);
    await still();
    say("listed", { pressed: document.querySelector("button[aria-pressed=true]")?.textContent.trim() });
    await openSidebarPage("จัดกลุ่ม");
    await until("the group cards", () => main().querySelector("[data-row-key]"), 120000);
    await still();
    say("groups", { signIn: centre(enabled("🖨️ ใบลงทะเบียนผู้มาแข่งขัน")), awards: centre(sidebarLink("รางวัล")) });
    await until("the print of the sign-in sheet under way", printMode);
    await until("the end of the print of the sign-in sheet", () => !printMode(), 600000);
    await until("the awards page", () => location.pathname === "/awards", 120000).catch(() => {});
    await painted();
    say("followed", { path: location.pathname });
  }

  // Random input while the registration list prints (sent by the test from "printing" on, with the
  // X pointer and keyboard): says where the Export menu and its PDF entry are ("list", "menu"),
  // what it took from the engine's start once the print is over, the input held meanwhile
  // handed over ("back", with where it is then), and when it takes a click on the Export menu
  // that the test sends then ("clicked").
  async function stormDuringPrint() {
    await openSidebarPage("ลงทะเบียน");
    const menu = await until("the Export menu", () => enabled("Export ▾"));
    menu.scrollIntoView({ block: "center" });
    await still();
    // What the page takes from the engine's start until the window says it has handed over the
    // input it held meanwhile.
    const took = [];
    let printing = false;
    window.addEventListener("beforeprint", () => {
      printing = true;
      say("printing", {});
    });
    window.addEventListener("tallyrook:input-handed-over", () => (printing = false));
    for (const type of ["mousedown", "keydown", "wheel"])
      window.addEventListener(type, (event) => printing && event.isTrusted && took.push(type === "keydown" ? event.key : type), true);
    say("list", { menu: centre(menu) });
    await until("the Export menu open", () => enabled("📄"));
    say("menu", { pdf: centre(enabled("📄")) });
    await until("the print of the list under way", exportBusy);
    await until("the end of the print of the list", () => !exportBusy(), 600000);
    say("back", { took: [...took], path: location.pathname });
    let clicked = false;
    window.addEventListener("mousedown", (event) => {
      if (!event.isTrusted || clicked || event.target.closest?.("button") !== enabled("Export ▾")) return;
      clicked = true;
      say("clicked", { path: location.pathname });
    });
    await until("a click on the Export menu", () => clicked, 600000);
  }

  async function drive() {
    say("round", round);
    if (round === "storm") return stormDuringPrint();
    if (round === "input") return inputWhilePrinting();
    if (round === "held") return heldDuringPrint();
    if (round === "top") await registrationThenRanking();
    await groupsPrints();
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive()
      .catch((e) => say("fault", e && e.message ? e.message : String(e)))
      .finally(() => window.__TALLYROOK__.invoke("plugin:window|close", {}));
  });
})();
