// The web-memory test's part inside the program: added to every page of the desktop test driver
// before the page's own scripts, after the helpers of page-helpers.js. Once the page has drawn,
// it makes a million small objects a round, keeps one in 600 of them and drops the rest, twelve
// rounds: what it keeps lies scattered among the memory freed around it, as a page's own does
// after a long print. It reports "drive-web-memory: churned {...}" on the console (standard
// error) when done.
/* global until */
(() => {
  if (window.top !== window || sessionStorage.getItem("drive-web-memory")) return;
  sessionStorage.setItem("drive-web-memory", "started");
  const report = (kind, value) => console.error(`drive-web-memory: ${kind} ${JSON.stringify(value)}`);
  const kept = [];
  const churn = (round) => {
    let made = [];
    for (let i = 0; i < 1_000_000; i++) made.push({ a: i, b: i * 2, c: null });
    for (let i = 0; i < made.length; i += 600) kept.push(made[i]);
    made = null;
    if (round < 12) setTimeout(() => churn(round + 1), 20);
    else report("churned", { kept: kept.length });
  };
  until("the page's sidebar", () => document.querySelector("aside nav a"))
    .then(() => churn(1))
    .catch((error) => report("fault", String(error)));
})();
