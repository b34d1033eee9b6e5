/*
 * Loads, looks up and replaces a tournament's prize configurations in SQLite, where each
 * configuration row owns bucket rows through config_id. Listing and single lookup share one
 * loader, but listing first renames the legacy category, so it can write to the database while a
 * lookup only reads. Saving builds the complete record in memory, with its ids and fee total,
 * before the tournament is opened. It then deletes and inserts in one transaction and answers that
 * same record without reading it back.
 */
#include "prizes/prize_configs.h"

#include "model/uuid.h"
#include "store/connection_cache.h"
#include "store/row_list.h"

namespace tallyrook {

Outcome<std::vector<PrizeConfig>> load_prize_configs(Connection& db, const std::string& tournament_id,
                                                     const std::optional<std::string>& category) {
    // An absent category binds as NULL, which turns the category test off, so one statement serves
    // both the full list and a single category. Since a save deletes and reinserts, the
    // configuration saved last has the highest rowid and comes last.
    auto configs = read_rows<PrizeConfig>(
        db,
        "SELECT id, tournament_id, category, sponsor_amount, COALESCE(fee_per_person, 0), "
        "COALESCE(registration_fee_total, 0), COALESCE(athlete_count, 0) FROM prize_config "
        "WHERE tournament_id = ?1 AND (?2 IS NULL OR category = ?2) ORDER BY rowid",
        [](RowReader& row, PrizeConfig& c) {
            // The fields are filled by position, so this chain must keep the order of the SELECT
            // columns.
            row >> c.id >> c.tournament_id >> c.category >> c.sponsor_amount >> c.fee_per_person >>
                c.registration_fee_total >> c.athlete_count;
        },
        tournament_id, category);
    if (!configs) return configs;
    for (auto& config : *configs) {
        auto buckets = read_rows<PrizeBucket>(
            db,
            "SELECT id, label, percentage, editable, removable FROM prize_buckets WHERE config_id = ?1 ORDER BY rowid",
            [](RowReader& row, PrizeBucket& b) { row >> b.id >> b.label >> b.percentage >> b.editable >> b.removable; },
            config.id);
        // A failed bucket read fails the whole load, so no caller gets a configuration with its
        // buckets silently missing.
        if (!buckets) return buckets.failure();
        config.buckets = std::move(buckets).value();
    }
    return configs;
}

Outcome<void> rename_prize_category(Connection& db, const std::string& category) {
    // Without this guard an empty name would be written over the legacy category.
    if (category.empty()) return {};
    // The test and the update are one statement. When `category` is itself the legacy name and a
    // row carries it, NOT EXISTS is false and nothing changes.
    return db.execute(
        "UPDATE prize_config SET category = ?1 WHERE category = ?2 AND NOT EXISTS "
        "(SELECT 1 FROM prize_config WHERE category = ?1)",
        category, kLegacyPrizeCategory);
}

Outcome<std::vector<PrizeConfig>> list_prize_configs(Host& host, std::string tournament_id,
                                                     std::string primary_category) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<std::vector<PrizeConfig>> {
        // The rename has to come before the load, or the answer would still show the legacy name.
        if (auto r = rename_prize_category(db, primary_category); !r) return r.failure();
        return load_prize_configs(db, tournament_id, std::nullopt);
    });
}

Outcome<std::optional<PrizeConfig>> get_prize_config(Host& host, std::string tournament_id, std::string category) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<std::optional<PrizeConfig>> {
        auto configs = load_prize_configs(db, tournament_id, category);
        if (!configs) return configs.failure();
        // No matching row is a success holding an empty optional, which callers can tell apart
        // from a failed read.
        if (configs->empty()) return std::optional<PrizeConfig>{};
        return std::optional<PrizeConfig>(std::move(configs->front()));
    });
}

Outcome<PrizeConfig> save_prize_config(Host& host, std::string tournament_id, std::string category,
                                       std::int64_t sponsor_amount, std::int64_t fee_per_person,
                                       std::int64_t athlete_count, std::vector<PrizeBucketInput> buckets) {
    // The 0 only holds the place of the fee total until the multiplication below fills it.
    PrizeConfig config{new_uuid(), tournament_id, category, sponsor_amount, fee_per_person, 0, athlete_count, {}};
    // The builtin returns true when the product does not fit; otherwise 300 × 25 leaves 7500 in
    // the record. Running it here means a refused total never reaches the DELETE.
    if (__builtin_mul_overflow(fee_per_person, athlete_count, &config.registration_fee_total))
        return fail(registration_fee_overflow_text(fee_per_person, athlete_count));
    config.buckets.reserve(buckets.size());
    // Ids are drawn now so that the inserted rows and the answered record carry the same ones.
    for (auto& b : buckets)
        config.buckets.push_back(PrizeBucket{new_uuid(), std::move(b.label), b.percentage, b.editable, b.removable});

    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<PrizeConfig> {
        // One transaction: a failure anywhere leaves the category's earlier configuration whole.
        Transaction tx(db);
        if (!tx.begun()) return tx.begun().failure();
        if (auto r = db.execute("DELETE FROM prize_config WHERE tournament_id = ?1 AND category = ?2", tournament_id,
                                category);
            !r)
            return r.failure();
        if (auto r =
                db.execute("INSERT INTO prize_config (id, tournament_id, category, sponsor_amount, fee_per_person, "
                           "registration_fee_total, athlete_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           config.id, tournament_id, category, sponsor_amount, fee_per_person,
                           config.registration_fee_total, athlete_count);
            !r)
            return r.failure();
        // Inserting in vector order gives rising rowids, which is the order the loader sorts
        // buckets by.
        for (const auto& b : config.buckets) {
            if (auto r = db.execute("INSERT INTO prize_buckets (id, config_id, label, percentage, editable, removable) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                    b.id, config.id, b.label, b.percentage, b.editable, b.removable);
                !r)
                return r.failure();
        }
        if (auto r = tx.commit(); !r) return r.failure();
        return config;
    });
}

}  // namespace tallyrook
