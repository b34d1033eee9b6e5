#include "model/config_file.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "core/json_writer.h"
#include "core/text.h"
#include "model/data_dir.h"
#include "model/file_io.h"
#include "model/json_text.h"
#include "model/records.h"
#include "model/texts.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {


// The bonus label of versions that named the prize bucket after the top five.
constexpr std::string_view old_bonus_label = "โบนัส Top 5";

// Every read-change-write of config.json in this process runs under this lock, so two windows
// starting together cannot interleave their reads and replacements.
std::mutex config_file_lock;

Outcome<fs::path> config_path(const Host& host) {
    auto dir = resolve_data_dir(host);
    if (!dir) return dir.failure();
    return *dir / kConfigFileName;
}

}  // namespace

bool migrate_app_config(AppConfig& config) {
    bool changed = false;
    // a: the old bonus label.
    if (config.awards_bonus_bucket_label == old_bonus_label) {
        config.awards_bonus_bucket_label = default_bonus_bucket_label();
        changed = true;
    }
    // b: buckets still carrying the old bonus label.
    for (auto& bucket : config.default_buckets) {
        if (bucket.label == old_bonus_label) {
            bucket.label = default_bonus_bucket_label();
            changed = true;
        }
    }
    // c: the old age divisions split at 64/65.
    {
        static const std::vector<std::string> old_keys{"u54", "o55", "u64", "o65"};
        const auto& d = config.age_divisions;
        if (d.size() == old_keys.size() &&
            std::equal(d.begin(), d.end(), old_keys.begin(),
                       [](const AgeDivision& a, const std::string& key) { return a.key == key; })) {
            config.age_divisions = default_age_divisions();
            changed = true;
        }
    }
    // d: the old five-place rank split.
    if (config.awards_rank_percents == std::vector<double>{35, 26, 17, 12, 10}) {
        config.awards_rank_percents = default_rank_percents();
        if (config.awards_top_n == 5) config.awards_top_n = 10;
        changed = true;
    }
    // e: modes of several members saved before their scoring kind was stored.
    for (auto& mode : config.registration_modes) {
        if (mode.max_members >= 2 && !mode.shared_scorecard && !mode.count_best) {
            auto derived = build_registration_mode(mode.match_type, mode.label, mode.min_members, mode.max_members);
            mode.shared_scorecard = derived.shared_scorecard;
            mode.count_best = derived.count_best;
            changed = true;
        }
    }
    // f: the old largest group size.
    if (config.group_min_size == 3 && config.group_max_size == 4) {
        config.group_max_size = 5;
        changed = true;
    }
    return changed;
}

Outcome<AppConfig> get_app_config(Host& host) {
    auto path = config_path(host);
    if (!path) return path.failure();

    std::lock_guard lock(config_file_lock);
    auto exists = path_exists(*path);
    if (!exists) return exists.failure();
    if (!*exists) {
        auto defaults = read_app_config("{}");
        if (!defaults) return defaults.failure();
        if (auto written = replace_file(*path, write_app_config_pretty(*defaults)); !written) return written.failure();
        return defaults;
    }

    auto text = read_text_file(*path);
    if (!text) return text.failure();
    auto config = read_app_config(*text);
    if (!config) return fail(unreadable_config_text(config.error()));

    bool changed = migrate_app_config(*config);

    // Completeness: a file in object form that lacks any key of the record is rewritten.
    if (auto generic = json_text::parse_generic(*text); generic && generic->is_object()) {
        const nlohmann::json record = app_config_to_value(*config);
        for (const auto& item : record.items())
            if (!generic->contains(item.key())) changed = true;
    }

    // A failed rewrite leaves the file as it was; the migrated record is answered all the same.
    if (changed) (void)replace_file(*path, write_app_config_pretty(*config));
    return config;
}

std::optional<std::string> validate_age_divisions(const std::vector<AgeDivision>& divisions) {
    std::set<std::string_view> keys;
    for (const auto& d : divisions) {
        if (trim_whitespace(d.key).empty() || d.key.find_first_of("@:") != std::string::npos ||
            !keys.insert(d.key).second)
            return bad_division_key_text(d.key);
        if (trim_whitespace(d.label).empty()) return std::string(kDivisionNeedsLabelText);
        if (!d.min_age && !d.max_age) return division_needs_bound_text(d.label);
        auto outside = [](const std::optional<std::int64_t>& age) { return age && (*age < 0 || *age > 150); };
        if (outside(d.min_age) || outside(d.max_age)) return division_age_range_text(d.label);
        if (d.min_age && d.max_age && *d.max_age < *d.min_age) return division_bounds_reversed_text(d.label);
    }
    return std::nullopt;
}

Outcome<std::vector<AgeDivision>> save_age_divisions(Host& host, std::vector<AgeDivision> divisions) {
    if (auto problem = validate_age_divisions(divisions)) return fail(*problem);
    auto path = config_path(host);
    if (!path) return path.failure();

    std::lock_guard lock(config_file_lock);
    auto exists = path_exists(*path);
    if (!exists) return exists.failure();
    nlohmann::json document;
    if (!*exists) {
        document = app_config_to_value(AppConfig{});
    } else {
        auto text = read_text_file(*path);
        if (!text) return text.failure();
        auto parsed = json_text::parse_generic(*text);
        if (!parsed) return fail(unreadable_config_on_save_text(parsed.error()));
        if (!parsed->is_object()) return fail(kConfigNotObjectText);
        document = std::move(parsed).value();
    }
    document["ageDivisions"] = divisions;
    if (auto written = replace_file(*path, pretty_json(document)); !written) return written.failure();
    return divisions;
}

}  // namespace tallyrook
