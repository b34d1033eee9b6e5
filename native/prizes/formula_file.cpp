/*
 * Keeps the prize formulas in one JSON file in the data directory. Loading reads the whole file
 * and drops formulas that match the legacy top-10 pattern, saving the shorter list at once. The
 * commands here take one FormulaFileLock and pass it to load and save, so a deletion is a load, an
 * edit and a save under the same lock.
 */
#include "prizes/formula_file.h"

#include <sys/stat.h>

#include "model/data_dir.h"
#include "model/file_io.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

std::mutex& formula_file_mutex() {
    static std::mutex m;
    return m;
}

Outcome<fs::path> formula_file_path(const Host& host) {
    auto dir = resolve_data_dir(host);
    if (!dir) return dir.failure();
    return *dir / kPrizeFormulaFileName;
}

// The list as a JSON array whose elements are laid out as the single-formula writer lays them
// out, one level deeper.
std::string formula_file_text(const std::vector<PrizeFormula>& list) {
    if (list.empty()) return "[]";
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += i == 0 ? "\n  " : ",\n  ";
        // Line breaks inside names are escaped in JSON, so each one met here is layout and can
        // take the two extra spaces.
        for (char c : write_prize_formula_pretty(list[i])) {
            text += c;
            if (c == '\n') text += "  ";
        }
    }
    text += "\n]";
    return text;
}

}  // namespace

FormulaFileLock::FormulaFileLock() : hold_(formula_file_mutex()) {}

Outcome<std::vector<PrizeFormula>> load_prize_formulas(const Host& host, const FormulaFileLock& held) {
    auto path = formula_file_path(host);
    if (!path) return path.failure();
    struct stat st {};
    // No file yet means no formulas, not a failure.
    if (::stat(path->c_str(), &st) != 0) return std::vector<PrizeFormula>{};
    auto text = read_text_file(*path);
    if (!text) return text.failure();
    auto list = read_prize_formulas(*text);
    if (!list) return fail(unreadable_formula_file_text(list.error()));
    auto [dropped, kept] = drop_legacy_top10_formulas(std::move(list).value());
    if (!dropped.empty())
        if (auto saved = save_prize_formulas(host, held, kept); !saved) return saved.failure();
    // kept is a structured binding, which a plain return would copy, hence the explicit move.
    return std::move(kept);
}

// The lock parameter is not used in the body; it makes callers show that they have a lock object.
Outcome<void> save_prize_formulas(const Host& host, const FormulaFileLock&, const std::vector<PrizeFormula>& list) {
    auto path = formula_file_path(host);
    if (!path) return path.failure();
    return replace_file(*path, formula_file_text(list));
}

bool is_legacy_top10_formula(const PrizeFormula& formula) {
    // All the marks must match: a formula of this name with 9 prizes, or with one prize whose sex
    // is absent, is kept.
    if (formula.name != kLegacyTop10FormulaName || formula.prizes.size() != 10) return false;
    for (const auto& p : formula.prizes)
        if (p.sex != "each") return false;
    return true;
}

std::pair<std::vector<PrizeFormula>, std::vector<PrizeFormula>> drop_legacy_top10_formulas(
    std::vector<PrizeFormula> list) {
    // first takes the legacy formulas and second the rest, both in their old order.
    std::pair<std::vector<PrizeFormula>, std::vector<PrizeFormula>> split;
    for (auto& f : list) (is_legacy_top10_formula(f) ? split.first : split.second).push_back(std::move(f));
    return split;
}

Outcome<std::vector<PrizeFormula>> list_prize_formulas(Host& host) {
    FormulaFileLock held;
    return load_prize_formulas(host, held);
}

Outcome<void> delete_prize_formula(Host& host, std::string name) {
    FormulaFileLock held;
    auto list = load_prize_formulas(host, held);
    if (!list) return list.failure();
    // Removes every formula of that name. A name not found is no error, and the file is still
    // rewritten.
    std::erase_if(*list, [&](const PrizeFormula& f) { return f.name == name; });
    return save_prize_formulas(host, held, *list);
}

}  // namespace tallyrook
