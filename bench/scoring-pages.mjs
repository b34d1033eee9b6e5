// The scoring pages in headless Chromium against the loopback test host (not part of CI):
//   1. the score board with 200 rows of 24 gates: from the sidebar click until all 4,800 inputs
//      hold their strokes and the page has painted and is free for the next key (budget 1 s);
//      floor: the same table of inputs written as one HTML text by hand;
//   2. a committed cell: from the key that commits it until the program has answered its
//      set_gate_score (budget 50 ms); floor: the same command sent by a bare fetch;
//   3. one display refresh at 1,000 athletes: from the first of its six calls until its lists
//      are painted (budget 300 ms); floor: the six calls by bare fetches and JSON parsing.
// Each figure is the median of several runs; the ratio is ours over the floor of the same run.
//
// Run after scripts/build:  node bench/scoring-pages.mjs
import { openSession } from "../web/tests/browser/harness.mjs";

const DAY = "2026-03-01";
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gates = (seed) =>
  ["A", "B"].flatMap((course) =>
    Array.from({ length: 12 }, (_, i) => ({ course, gateNumber: i + 1, strokes: 2 + ((seed * 7 + i * 3) % 4) })),
  );

async function tournamentWith(session, name, count) {
  const { id: tournamentId } = await session.invoke("create_tournament", { name, eventDate: DAY, venue: null, format: "open" });
  await session.invoke("create_match_date", { tournamentId, matchDate: DAY });
  const athletes = Array.from({ length: count }, (_, i) => ({
    name: `นักกีฬา ${String(i).padStart(4, "0")}`,
    age: 20 + (i % 50),
    sex: count > 200 && i % 2 ? "female" : "male",
    province: "ชลบุรี",
    matchType: "บุคคล",
  }));
  await session.invoke("import_athletes", { tournamentId, athletes });
  const stored = await session.invoke("get_athletes", { tournamentId });
  for (let i = 0; i < stored.length; i += 50) {
    await Promise.all(
      stored.slice(i, i + 50).map((athlete, k) =>
        session.invoke("save_match_result", {
          tournamentId,
          athleteId: athlete.id,
          matchDate: DAY,
          event: "",
          teamId: null,
          gates: gates(i + k),
        }),
      ),
    );
  }
  return { tournamentId, athleteId: stored[0].id };
}

function report(label, ours, floor, budget) {
  const verdict = ours < budget ? "within" : "OVER";
  console.log(
    `${label.padEnd(44)} ${ours.toFixed(1).padStart(7)} ms   floor ${floor.toFixed(1).padStart(6)} ms   ` +
      `ratio ${(ours / floor).toFixed(2).padStart(6)}   budget ${budget} ms (${verdict})`,
  );
}

const session = await openSession();
try {
  // 1. The score board.
  const board = await tournamentWith(session, "ตารางคะแนน 200 แถว", 200);
  const page = await session.newPage("/");
  await page.setViewportSize({ width: 1920, height: 1080 });
  await session.selectTournament(page, board.tournamentId, "/");
  await page.locator("aside nav a").first().waitFor();
  const renders = [];
  for (let run = 0; run < 5; run++) {
    renders.push(
      await page.evaluate(async () => {
        const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        const start = performance.now();
        [...document.querySelectorAll("aside nav a")].find((a) => a.textContent === "กระดานคะแนน").click();
        for (;;) {
          const inputs = document.querySelectorAll("input[data-score-cell]");
          if (inputs.length === 4800 && inputs[4799].value !== "") break;
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        await painted();
        const took = performance.now() - start;
        [...document.querySelectorAll("aside nav a")].find((a) => a.textContent === "แดชบอร์ด").click();
        await painted();
        return took;
      }),
    );
  }
  const floors = [];
  for (let run = 0; run < 5; run++) {
    floors.push(
      await page.evaluate(async () => {
        const start = performance.now();
        let html = "<table><tbody>";
        for (let r = 0; r < 200; r++) {
          html += `<tr><td>นักกีฬา ${r}</td>`;
          for (let c = 0; c < 24; c++) html += `<td><input type="text" inputmode="numeric" value="${2 + ((r + c) % 4)}"></td>`;
          html += "<td>-</td><td>-</td><td>-</td></tr>";
        }
        const host = document.createElement("div");
        host.innerHTML = html + "</tbody></table>";
        document.querySelector("main").append(host);
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        const took = performance.now() - start;
        host.remove();
        return took;
      }),
    );
  }
  report("score board, 200 rows x 24 gates", median(renders), median(floors), 1000);

  // 2. A committed cell.
  await page.locator("aside nav a", { hasText: "กระดานคะแนน" }).click();
  const first = page.locator("input[data-score-cell]").first();
  await first.waitFor();
  await page.evaluate(() => {
    window.__commits = [];
    const fetchBefore = window.fetch;
    let pressed = 0;
    document.addEventListener("keydown", (event) => event.key === "Enter" && (pressed = performance.now()), true);
    window.fetch = async (...args) => {
      const answer = await fetchBefore(...args);
      if (String(args[0]).endsWith("/set_gate_score")) window.__commits.push(performance.now() - pressed);
      return answer;
    };
  });
  await first.focus();
  for (let i = 0; i < 20; i++) {
    await page.keyboard.type(String(7 + (i % 2)));
    await page.keyboard.press("Enter");
    await page.waitForFunction((n) => window.__commits.length === n, i + 1);
  }
  const commits = await page.evaluate(() => window.__commits);
  const bare = await page.evaluate(async ({ tournamentId, athleteId, day }) => {
    const times = [];
    for (let i = 0; i < 20; i++) {
      const start = performance.now();
      await fetch("/invoke/set_gate_score", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ tournamentId, athleteId, matchDate: day, event: "", teamId: null, course: "B", gateNumber: 12, strokes: 2 + (i % 5) }),
      });
      times.push(performance.now() - start);
    }
    return times;
  }, { ...board, day: DAY });
  report("committed cell to the program's answer", median(commits), median(bare), 50);
  await page.close();

  // 3. One display refresh at 1,000 athletes.
  const big = await tournamentWith(session, "จอแสดงผล 1000 คน", 1000);
  const display = await session.context.newPage();
  await display.setViewportSize({ width: 1920, height: 1080 });
  await display.addInitScript(() => {
    window.__loadStarts = [];
    window.__painted = [];
    const fetchBefore = window.fetch;
    window.fetch = (...args) => {
      if (String(args[0]).endsWith("/list_tournaments")) window.__loadStarts.push(performance.now());
      return fetchBefore(...args);
    };
    new MutationObserver((changes) => {
      if (changes.some((change) => /อัปเดต/.test(change.target.textContent ?? "")))
        requestAnimationFrame(() => setTimeout(() => window.__painted.push(performance.now()), 0));
    }).observe(document, { subtree: true, characterData: true, childList: true });
  });
  await display.goto(`${session.host.url}/index.html?view=ranking-display&tournament=${big.tournamentId}&event=%E0%B8%9A%E0%B8%B8%E0%B8%84%E0%B8%84%E0%B8%A5`);
  await display.waitForFunction(() => window.__painted.length >= 4, null, { timeout: 30000 });
  const refreshes = await display.evaluate(() =>
    window.__painted.slice(0, 4).map((painted) => painted - Math.max(...window.__loadStarts.filter((s) => s < painted))),
  );
  const bareLoads = await display.evaluate(async (tournamentId) => {
    const call = (name, args) =>
      fetch(`/invoke/${name}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args) }).then((r) => r.json());
    const times = [];
    for (let i = 0; i < 5; i++) {
      const start = performance.now();
      await Promise.all([
        call("list_tournaments", {}),
        ...["get_athletes", "get_match_results", "list_match_dates", "get_sponsors", "get_teams"].map((name) => call(name, { tournamentId })),
      ]);
      times.push(performance.now() - start);
    }
    return times;
  }, big.tournamentId);
  report("display refresh, 1,000 athletes", median(refreshes), median(bareLoads), 300);
  await display.close();
} finally {
  await session.close();
}
