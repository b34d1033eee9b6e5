// The long-list test's part inside the program (long-list.test.mjs): added to every page of the
// desktop test driver before the page's own scripts, after lines that define TOURNAMENT_ID,
// ATHLETES and the helpers of page-helpers.js. It makes that tournament current, opens the
// registration page and reports, as console lines "drive-long-list: <kind> <JSON>" (standard
// error):
//   "drawn": the athlete list's rows as drawn at the top of the page, its row count for screen
//     readers and whether any element of it clips its text vertically;
//   "columns": the widths of the columns at the top of the page and at its end, and the texts of
//     the drawn rows there that are wider than their cells, by column header;
//   "focus": an edit button that had the focus, after the page was scrolled to its end;
//   "edit": an athlete edited from the middle of the list, its row while the form at the top is
//     in sight, and the focus once the edit is cancelled;
// then prints the list through the Export menu and closes the window, which ends the program.
// A fault is reported as kind "fault".
/* global TOURNAMENT_ID, ATHLETES, openSidebarPage, painted, sleep, until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-long-list")) return;
  sessionStorage.setItem("drive-long-list", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`drive-long-list: ${kind} ${JSON.stringify(value)}`);

  const main = () => document.querySelector("main");
  const table = () => document.querySelector('table[data-export-title^="นักกีฬา"]');
  const drawnRows = () => [...table().querySelectorAll("tbody tr[data-row-key]")];
  const rowOf = (index) => table().querySelector(`tbody tr[aria-rowindex="${index + 2}"]`);
  const button = (row, text) => [...row.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
  const inSight = (element) => {
    const box = element.getBoundingClientRect();
    const view = main().getBoundingClientRect();
    return box.top >= view.top && box.bottom <= view.bottom;
  };
  const enabled = (text) =>
    [...document.querySelectorAll("button")].find((e) => e.textContent.trim().startsWith(text) && !e.disabled);
  const click = async (text) => (await until(`"${text}"`, () => enabled(text))).click();

  // The widths of the columns, and the contents of the drawn rows wider than their cells' room
  // (the padding off), by header.
  function columns() {
    const shown = (row) => [...row.cells].filter((cell) => cell.offsetWidth > 0);
    const headers = shown(table().tHead.rows[0]);
    const cut = {};
    for (const row of drawnRows()) {
      shown(row).forEach((cell, i) => {
        const box = cell.firstElementChild?.matches("div") ? cell.firstElementChild : cell;
        const style = getComputedStyle(box);
        const room = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const range = document.createRange();
        range.selectNodeContents(box);
        const text = cell.dataset.exportValue ?? box.textContent;
        if (range.getBoundingClientRect().width > room + 0.5) (cut[headers[i].textContent] ??= []).push(text);
      });
    }
    return { widths: headers.map((cell) => cell.getBoundingClientRect().width), cut };
  }

  async function scrollTo(top) {
    main().scrollTop = top;
    await painted();
    await sleep(100);
    await painted();
  }

  async function drive() {
    await openSidebarPage("ลงทะเบียน");
    await until("the athlete rows", () => table()?.querySelector("tbody tr[data-row-key]"), 60000);
    await painted();
    const rows = drawnRows();
    const clipping = [...table().querySelectorAll("*")].filter((element) => {
      const { overflowY } = getComputedStyle(element);
      return (overflowY === "hidden" || overflowY === "clip") && element.textContent.trim() !== "";
    });
    say("drawn", {
      rows: rows.length,
      indexes: rows.map((row) => Number(row.getAttribute("aria-rowindex"))),
      rowCount: Number(table().getAttribute("aria-rowcount")),
      clipping: clipping.map((element) => element.outerHTML.slice(0, 120)),
      height: rows[0].getBoundingClientRect().height,
    });

    const atTop = columns();

    // An edit button with the focus stays where it is while its row is scrolled far away.
    const focused = button(rows[2], "แก้ไข");
    focused.focus();
    await painted();
    await scrollTo(main().scrollHeight);
    say("columns", { top: atTop, end: columns() });
    const last = rowOf(ATHLETES - 1);
    say("focus", {
      kept: document.activeElement === focused && focused.isConnected,
      neighbours: [rowOf(1) !== null, rowOf(3) !== null],
      lastDrawn: last !== null && inSight(last),
    });

    // Editing an athlete from the middle of the list: the form at the top takes it, its row stays
    // drawn, and cancelling hands the focus back to its edit button, scrolled into sight.
    const middle = Math.floor(ATHLETES / 2);
    await scrollTo(0);
    await scrollTo(rowOf(0).getBoundingClientRect().top - main().getBoundingClientRect().top + middle * rows[0].offsetHeight);
    const row = await until("the middle row", () => rowOf(middle));
    const name = row.querySelector("[data-export-value]").dataset.exportValue;
    const edit = button(row, "แก้ไข");
    edit.click();
    await until("the form at the top", () => main().scrollTop === 0, 10000);
    await painted();
    const form = document.querySelector('input[placeholder="กรอกชื่อ-นามสกุล"]');
    const whileEditing = { formName: form.value, name, rowKept: edit.isConnected, tinted: row.className.includes("bg-amber-50") };
    await click("ยกเลิก");
    await painted();
    say("edit", { ...whileEditing, focusBack: document.activeElement === edit, inSight: inSight(edit) });

    await scrollTo(0);
    await click("Export ▾");
    await click("📄");
    await sleep(100);
    await until("the end of the PDF export", () => enabled("Export ▾"), 120000);
    say("printed", {});
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive()
      .catch((e) => say("fault", e && e.message ? e.message : String(e)))
      .finally(() => window.__TALLYROOK__.invoke("plugin:window|close", {}));
  });
})();
