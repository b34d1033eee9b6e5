// The desktop display test's part inside the program, after lines that define DISPLAYS (the
// options of each display window to open), DAY and EVENT (the day and match type they show) and
// the page functions findClippingElements and unclipVertically of ../browser/clipped-ink.mjs. The
// main window opens the display windows. A display window stands still (no animation frames, no
// reload after its first load, no blinking); once its rows are shown it marks its clipping
// elements and writes their areas to the console, with the Gate-in-One chips that reach past their
// column, and the first press of a mouse button over it
// turns their vertical clipping off. Its console lines reach standard error, each with
// "display-check <label> ".
/* global TOURNAMENT_ID, DISPLAYS, DAY, EVENT, findClippingElements, unclipVertically, sleep, until */
(() => {
  if (window.top !== window) return;
  const label = window.__TALLYROOK__.label;
  const say = (text) => console.error(`display-check ${label} ${text}`);

  if (label === "main") {
    window.addEventListener("DOMContentLoaded", () => {
      const query = new URLSearchParams({ view: "ranking-display", tournament: TOURNAMENT_ID, date: DAY, divisions: "all", event: EVENT });
      for (const options of DISPLAYS) {
        window.__TALLYROOK__
          .invoke("plugin:webview|create_webview_window", { options: { ...options, url: `index.html?${query}` } })
          .catch((e) => say(`failed: ${e && e.message ? e.message : e}`));
      }
    });
    return;
  }

  window.requestAnimationFrame = () => 0;
  window.setInterval = () => 0;

  // How many Gate-in-One chips there are, and those whose drawn part (inside whatever clips them)
  // reaches past the column of their line into the next one: their texts, with how far they reach.
  function chipsPastTheirColumn() {
    const chips = [...document.querySelectorAll(".gio-blink")];
    const past = chips.flatMap((chip) => {
      let column = chip.parentElement;
      while (column.parentElement && getComputedStyle(column.parentElement).display !== "grid") column = column.parentElement;
      let { left, right } = chip.getBoundingClientRect();
      for (let clip = chip.parentElement; clip !== column.parentElement; clip = clip.parentElement) {
        if (getComputedStyle(clip).overflowX === "visible") continue;
        const box = clip.getBoundingClientRect();
        [left, right] = [Math.max(left, box.left), Math.min(right, box.right)];
      }
      const box = column.getBoundingClientRect();
      const by = Math.max(right - box.right, box.left - left);
      return by > 0.5 ? [`${chip.textContent} (${Math.round(by)} px)`] : [];
    });
    return { count: chips.length, past };
  }

  async function check() {
    const still = document.createElement("style");
    still.textContent = ".gio-blink { animation: none !important; }";
    document.head.append(still);
    await until("the first load", () => /อัปเดต \d/.test(document.body.textContent));
    await document.fonts.ready;
    await sleep(500);
    say(`chips ${JSON.stringify(chipsPastTheirColumn())}`);
    say(`built ${JSON.stringify(findClippingElements())}`);
    await new Promise((resolve) => window.addEventListener("mousedown", resolve, { once: true }));
    unclipVertically();
    say("unclipped");
  }

  window.addEventListener("DOMContentLoaded", () => {
    check().catch((e) => say(`failed: ${e && e.message ? e.message : e}`));
  });
})();
