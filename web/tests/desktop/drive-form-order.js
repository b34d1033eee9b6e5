// The form test's part inside the program (click-order.test.mjs): added to every page of the
// desktop test driver before the page's own scripts, after lines that define TOURNAMENT_ID,
// KEY_WORK_MS and the helpers of page-helpers.js. It makes that tournament current, opens the
// registration page, makes each key press cost the page KEY_WORK_MS more (slower than the keys
// are typed, on any machine), and says where the form's phone and ID card fields are ("fields
// {phone, idCard}", their centres) and, every 250 ms, what they hold ("values {phone, idCard}").
// Reports are console lines "drive-form-order: <kind> <JSON>" (standard error).
/* global TOURNAMENT_ID, KEY_WORK_MS, openSidebarPage, painted, until */
(() => {
  if (window.top !== window) return;
  localStorage.setItem("tallyrook.currentTournamentId", TOURNAMENT_ID);
  const say = (kind, value) => console.error(`drive-form-order: ${kind} ${JSON.stringify(value)}`);
  const centre = (element) => {
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  };

  async function drive() {
    await openSidebarPage("ลงทะเบียน");
    const idCard = await until("the ID card field", () => document.querySelector('input[id$="idCard"]'));
    const phone = document.querySelector('input[id$="phone"]');
    idCard.scrollIntoView({ block: "center" });
    await painted();
    document.addEventListener(
      "keydown",
      () => {
        for (const end = performance.now() + KEY_WORK_MS; performance.now() < end; );
      },
      true,
    );
    say("fields", { phone: centre(phone), idCard: centre(idCard) });
    setInterval(() => say("values", { phone: phone.value, idCard: idCard.value }), 250);
  }

  window.addEventListener("DOMContentLoaded", () => {
    drive().catch((e) => say("fault", e && e.message ? e.message : String(e)));
  });
})();
