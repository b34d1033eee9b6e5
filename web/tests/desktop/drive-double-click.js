// The double-click test's part inside the program: added to every page of the desktop test
// driver before the page's own scripts, after a first line that defines TOURNAMENT_ID and the
// helpers of page-helpers.js. It opens the registration page of that tournament in a window of
// 1024 x 768 and says on the console (standard error) where its heading lies, for the test to
// press, and when the press has landed ("drive-double-click: pressed"). Then it fills the athlete form
// twice and the team form once; before each save it says where the save button (or, for Enter,
// the box) lies ("drive-double-click: ready {...}"), the test double-clicks it or holds Enter in
// it, and the script then says what came of it ("drive-double-click: result {...}"): the clicks
// and keys the page got (with click counts and key repeats), the error shown if any, and how
// many such records are stored. A fault is written as a line "drive-double-click: fault ...".
/* global TOURNAMENT_ID, until, openSidebarPage, painted */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-double-click")) return;
  sessionStorage.setItem("drive-double-click", "started");
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);

  const report = (kind, value) => console.error(`drive-double-click: ${kind} ${JSON.stringify(value)}`);
  const invoke = (cmd, args) => window.__TALLYROOK__.invoke(cmd, args);
  const buttonNamed = (text) => [...document.querySelectorAll("a, button")].find((e) => e.textContent.trim() === text);
  // Types into a box as React sees typing.
  const typeInto = (box, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, text);
    box.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const labelled = (label) =>
    document.getElementById([...document.querySelectorAll("form label")].find((l) => l.textContent === label).htmlFor);

  /**
   * Says where `target` lies and waits for the test's press on it to end (`ended`, given what the
   * page saw of it: mouse buttons with their click counts, keys with their repeats) and for
   * `saved`; then says what the page saw, the error box and `stored()`.
   */
  async function pressed(step, target, ended, saved, stored) {
    target.scrollIntoView({ block: "center" });
    await painted();
    const seen = [];
    const mouse = (event) => seen.push(`${event.type} ${event.detail}`);
    const key = (event) => seen.push(`${event.type} ${event.key}${event.repeat ? " repeat" : ""}`);
    const listeners = { mousedown: mouse, click: mouse, keydown: key, keyup: key };
    for (const [type, listener] of Object.entries(listeners)) window.addEventListener(type, listener, true);
    const r = target.getBoundingClientRect();
    report("ready", { step, x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) });
    await until(`${step}: the press`, () => ended(seen), 60000);
    // A refusal ends the wait as well: the result shows it.
    await until(`${step}: the save`, () => saved() || document.querySelector("[role=alert]"));
    // Whatever the rest of the press sent has answered by the time a later read has.
    await stored();
    await painted();
    for (const [type, listener] of Object.entries(listeners)) window.removeEventListener(type, listener, true);
    const error = document.querySelector("[role=alert]");
    report("result", { step, seen, error: error ? error.textContent : null, stored: await stored() });
  }
  const doubleClicked = (seen) => seen.includes("click 2");

  const athletesNamed = async (name) =>
    (await invoke("get_athletes", { tournamentId: TOURNAMENT_ID })).filter((a) => a.name === name).length;
  function fillAthlete(name) {
    typeInto(labelled("ชื่อ-นามสกุล"), name);
    typeInto(labelled("อายุ"), "41");
    const province = document.querySelector('input[name="province"]');
    province.focus();
    typeInto(province, "ตาก");
    province.blur();
    typeInto(labelled("โรคประจำตัว"), "ไม่มี");
  }

  async function drive() {
    await until("a window of 1024 x 768", () => window.innerWidth === 1024 && window.innerHeight === 768);
    await openSidebarPage("ลงทะเบียน");
    await until("the athletes", () => document.querySelectorAll("tbody tr td:nth-child(2)").length >= 4);
    await document.fonts.ready;
    // The test presses the heading once, when the page has seen the pointer on it.
    const heading = document.querySelector("main h1").getBoundingClientRect();
    let landed = false;
    window.addEventListener("mousedown", () => (landed = true), { capture: true, once: true });
    report("ready", { step: "heading", x: Math.round(heading.left + 20), y: Math.round(heading.top + heading.height / 2) });
    await until("a press on the heading", () => landed);
    report("pressed", null);

    const emptied = () => labelled("ชื่อ-นามสกุล").value === "";
    fillAthlete("ดับเบิล คลิกเดียว");
    await pressed("athlete", buttonNamed("บันทึกนักกีฬา"), doubleClicked, emptied, () => athletesNamed("ดับเบิล คลิกเดียว"));
    // Enter held down in the form's last box: its repeats come while and after it saves.
    fillAthlete("กดค้าง เอนเทอร์");
    const enterReleased = (seen) => seen.includes("keyup Enter");
    await pressed("enter", labelled("โรคประจำตัว"), enterReleased, emptied, () => athletesNamed("กดค้าง เอนเทอร์"));

    [...document.querySelectorAll("main button")].find((b) => b.textContent.startsWith("แบบทีม")).click();
    const slots = await until("the member slots", () => {
      const found = document.querySelectorAll("form ol > li input");
      return found.length === 4 ? [...found] : null;
    });
    for (const [i, query] of ["ทีมหนึ่ง", "ทีมสอง", "ทีมสาม", "ทีมสี่"].entries()) {
      slots[i].focus();
      typeInto(slots[i], query);
      const offered = () => [...document.querySelectorAll("form ol [role=option]")];
      (await until(`the athlete ${query}`, () => offered().find((o) => o.textContent.startsWith(query)))).click();
      slots[i].blur();
      // The form takes the choice when the page next draws; a name typed before would drop it.
      await painted();
    }
    typeInto(labelled("ชื่อทีม"), "ทีมกดสองที");
    await pressed(
      "team",
      buttonNamed("บันทึกทีม"),
      doubleClicked,
      () => labelled("ชื่อทีม").value === "",
      async () => (await invoke("get_teams", { tournamentId: TOURNAMENT_ID })).length,
    );
    report("done", null);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => report("fault", e && e.message ? e.message : String(e)));
  });
})();
