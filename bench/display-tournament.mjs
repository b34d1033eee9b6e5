// The tournament of the display benches, made through a command runner of the test host: 1,000
// athletes in individual play (500 men, 500 women), every card of the day complete, one in fifty
// with a Gate in One, and three sponsors. Answers the tournament id.
export async function seedDisplayTournament(invoke, day, athletes = 1000) {
  const { id: tournamentId } = await invoke("create_tournament", { name: "ชิงแชมป์ครั้งที่ 12", eventDate: day, venue: "สนามกลาง", format: "open" });
  await invoke("create_match_date", { tournamentId, matchDate: day });
  await invoke("import_athletes", {
    tournamentId,
    athletes: Array.from({ length: athletes }, (_, i) => ({
      name: `สมศักดิ์ มั่นคง ${String(i).padStart(4, "0")}`,
      age: 20 + (i % 50),
      sex: i % 2 ? "female" : "male",
      province: "ชลบุรี",
      matchType: "บุคคล",
    })),
  });
  const stored = await invoke("get_athletes", { tournamentId });
  const gates = (n) =>
    ["A", "B"].flatMap((course) =>
      Array.from({ length: 12 }, (_, i) => ({
        course,
        gateNumber: i + 1,
        strokes: n % 50 === 0 && course === "A" && i === 2 ? 1 : 2 + ((n * 7 + i * 3) % 4),
      })),
    );
  for (let i = 0; i < stored.length; i += 50) {
    await Promise.all(
      stored.slice(i, i + 50).map((athlete, k) =>
        invoke("save_match_result", { tournamentId, athleteId: athlete.id, matchDate: day, event: "", teamId: null, gates: gates(i + k) }),
      ),
    );
  }
  await invoke("save_sponsors", {
    tournamentId,
    sponsors: [
      { name: "บริษัทสองหมื่น", amount: 20000 },
      { name: "ร้านห้าพัน", amount: 5000 },
      { name: "ผู้ใจบุญ", amount: 0 },
    ],
  });
  return tournamentId;
}
