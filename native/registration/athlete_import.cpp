/*
 * Adds a list of athletes to one tournament. import_athletes gets the tournament's connection from
 * with_tournament and passes it to import_athlete_rows, which loads the stored names into a set
 * and then checks and inserts row by row. Nothing lasts until the commit at the end, so every
 * failure return before it drops the rows inserted so far.
 */
#include "registration/athlete_import.h"

#include <unordered_set>

#include "core/text.h"
#include "model/uuid.h"
#include "registration/athletes.h"
#include "store/connection_cache.h"

namespace tallyrook {

Outcome<AthleteImportResult> import_athlete_rows(Connection& conn, const std::string& tournament_id,
                                                 const std::vector<NewAthlete>& athletes) {
    Transaction tx(conn);
    if (!tx.begun()) return tx.begun().failure();

    // Every stored name of the tournament, normalised, read once; each element then costs
    // one set look-up.
    std::unordered_set<std::string> names;
    {
        auto st = conn.cached("SELECT name FROM athletes WHERE tournament_id = ?1");
        if (!st) return st.failure();
        if (auto b = st->bind(tournament_id); !b) return b.failure();
        auto walked = st->each_row([&]() -> Outcome<void> {
            auto name = st->text(0);
            if (!name) return name.failure();
            names.insert(normalize_name(*name));
            return {};
        });
        if (!walked) return walked.failure();
    }

    AthleteImportResult result;
    for (const auto& athlete : athletes) {
        std::string n = normalize_name(athlete.name);
        if (n.empty()) continue;
        // The order of the checks matters: an empty name is passed over whatever its sex, but a
        // duplicate with a bad sex still fails the import. The match is exact, so "Male" fails.
        if (athlete.sex != "male" && athlete.sex != "female") return fail(import_bad_sex_text(n, athlete.sex));
        if (names.contains(n)) {
            // Each repeat is reported: three "Chai" rows add one athlete and list "Chai" twice.
            result.skipped.push_back(std::move(n));
            continue;
        }
        // ?5 fills both sex and gender. The province is trimmed, while the match type is stored as
        // sent.
        if (auto r = conn.execute(
                "INSERT INTO athletes (id, tournament_id, name, age, sex, province, match_type, medical_condition, "
                "gender, team) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'ไม่มี', ?5, '')",
                new_uuid(), tournament_id, n, athlete.age, athlete.sex, trim_whitespace(athlete.province),
                athlete.match_type);
            !r)
            return r.failure();
        // The name is moved only after the insert has used it.
        names.insert(std::move(n));
        ++result.added;
    }
    if (auto r = tx.commit(); !r) return r.failure();
    return result;
}

Outcome<AthleteImportResult> import_athletes(Host& host, std::string tournament_id, std::vector<NewAthlete> athletes) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<AthleteImportResult> {
        return import_athlete_rows(db, tournament_id, athletes);
    });
}

}  // namespace tallyrook
