/*
 * Checks, normalises and stores the prize rows of one category, and reads back those of a whole
 * tournament. A save validates the full list before opening the tournament, then deletes the
 * category's rows and inserts their normalised forms in one transaction. The rank group text
 * steers both steps: it decides which checks apply and which optional fields are kept. Normalising
 * reports no errors, so it relies on validation having run first.
 */
#include "prizes/prize_lists.h"

#include "core/text.h"
#include "model/uuid.h"
#include "store/connection_cache.h"
#include "store/row_list.h"

namespace tallyrook {

namespace {

std::string trimmed(std::string_view text) { return std::string(trim_whitespace(text)); }

// A trimmed text, none when nothing is left.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string kept = trimmed(*text);
    if (kept.empty()) return std::nullopt;
    return kept;
}

// An absent group equals neither marker, so a row without one falls through to the ordinary prize
// handling.
bool is_gate_in_one_marker(const std::optional<std::string>& group) {
    return group == kGateInOneGroup || group == kNoGateInOneGroup;
}

}  // namespace

Outcome<void> validate_prizes(const PrizeInput& row) {
    std::string name = trimmed(row.name);
    bool gate_in_one = row.rank_group == kGateInOneGroup;
    if (name.empty()) return fail(gate_in_one ? kGateInOneNameMissingText : kPrizeNameMissingText);
    // A sheet marker is accepted here whatever its amount or source, even -5 and "item".
    if (row.rank_group == kPrizeSheetGroup) return {};
    if (row.amount < 0) return fail(negative_prize_amount_text(name));
    // `gate_in_one` is false for the "gate-in-one-none" marker, so that row may not use "item"
    // either.
    bool known_source = row.source == "budget" || row.source == "reserve" || (row.source == "item" && gate_in_one);
    if (!known_source) return fail(bad_prize_source_text(row.source));
    // Absent gates pass; only a text that is present but blank is refused.
    if (gate_in_one && row.gates && trim_whitespace(*row.gates).empty()) return fail(kNoGateChosenText);
    return {};
}

// Leaves the id unset; save_prizes supplies it, along with the position, when it inserts the row.
Prize stored_prize(const PrizeInput& row, const std::string& category) {
    Prize p;
    p.category = category;
    p.name = trimmed(row.name);
    p.amount = row.amount;
    p.source = row.source;
    // Both markers return early, so any sheet, rank or recipient sent with them is dropped.
    if (is_gate_in_one_marker(row.rank_group)) {
        p.rank_group = row.rank_group;
        // An empty gate text stays empty: only a Gate-in-One prize must name a gate.
        if (row.gates) p.gates = trimmed(*row.gates);
        return p;
    }
    p.sheet = trimmed_or_none(row.sheet);
    if (row.rank_group == kPrizeSheetGroup) {
        p.rank_group = row.rank_group;
    } else if (row.rank_group && row.rank) {
        p.rank_group = row.rank_group;
        p.rank = row.rank;
    } else {
        // Also reached by a group sent without a rank: "male@u54" with no rank loses the group and
        // keeps the typed recipient.
        p.recipient = trimmed_or_none(row.recipient);
    }
    return p;
}

// Any query using this mapper must select the same ten columns in this order, because they are
// read by position.
void map_prize_row(RowReader& row, Prize& p) {
    row >> p.id >> p.category >> p.name >> p.amount >> p.source >> p.rank_group >> p.rank >> p.recipient >> p.gates >>
        p.sheet;
}

Outcome<std::vector<Prize>> get_prizes(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) {
        return read_rows<Prize>(
            db,
            "SELECT id, category, name, amount, source, rank_group, rank, recipient, gates, sheet FROM prizes "
            "WHERE tournament_id = ?1 ORDER BY category, position",
            map_prize_row, tournament_id);
    });
}

Outcome<void> save_prizes(Host& host, std::string tournament_id, std::string category, std::vector<PrizeInput> prizes) {
    // The first bad row ends the save with its own message while the stored list is still
    // untouched.
    for (const auto& row : prizes)
        if (auto valid = validate_prizes(row); !valid) return valid;

    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        Transaction tx(db);
        if (!tx.begun()) return tx.begun();
        // The category is matched as sent, without trimming, so a trailing space names a different
        // list.
        if (auto r =
                db.execute("DELETE FROM prizes WHERE tournament_id = ?1 AND category = ?2", tournament_id, category);
            !r)
            return r;
        // The index becomes the position, starting at 0 on each save. An empty list skips the
        // loop, leaving the category cleared.
        for (std::size_t i = 0; i < prizes.size(); ++i) {
            Prize p = stored_prize(prizes[i], category);
            if (auto r = db.execute(
                    "INSERT INTO prizes (id, tournament_id, category, position, name, amount, source, rank_group, "
                    "rank, recipient, gates, sheet) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                    new_uuid(), tournament_id, category, static_cast<std::int64_t>(i), p.name, p.amount, p.source,
                    p.rank_group, p.rank, p.recipient, p.gates, p.sheet);
                !r)
                return r;
        }
        return tx.commit();
    });
}

}  // namespace tallyrook
