#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/data_dir.h"
#include "model/records.h"
#include "prizes/texts.h"

namespace tallyrook {

inline constexpr const char* kLegacyTop10FormulaName = "Top 10 (ลดหลั่น)";

// The installation's stored prize formulas live in one file of the data directory, read,
// changed and written whole by each command. Holding this lock is what allows that: it is
// process-wide, so two commands never interleave their load and save, and every save replaces
// the file through a temporary file and a rename, so the file is always one whole version.
class FormulaFileLock {
  public:
    FormulaFileLock();

  private:
    std::unique_lock<std::mutex> hold_;
};

// The stored list in file order. No file reads as an empty list (and stays absent); a file
// holding the legacy built-in formula is rewritten without it.
Outcome<std::vector<PrizeFormula>> load_prize_formulas(const Host& host, const FormulaFileLock& held);

// Writes the list as the whole file, indented by two spaces.
Outcome<void> save_prize_formulas(const Host& host, const FormulaFileLock& held, const std::vector<PrizeFormula>& list);

// The built-in formula of earlier versions: named exactly kLegacyTop10FormulaName, with exactly
// ten prizes, each for "each" sex.
bool is_legacy_top10_formula(const PrizeFormula& formula);

// The list split into (legacy formulas, the others), each in list order.
std::pair<std::vector<PrizeFormula>, std::vector<PrizeFormula>> drop_legacy_top10_formulas(
    std::vector<PrizeFormula> list);

Outcome<std::vector<PrizeFormula>> list_prize_formulas(Host& host);
Outcome<void> delete_prize_formula(Host& host, std::string name);

}  // namespace tallyrook
