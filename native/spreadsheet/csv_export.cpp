/*
 * Gets a writable target for the path first, then writes the marked text; only a failed write gets
 * the CSV wording.
 */
#include "spreadsheet/csv_export.h"

#include "model/own_files.h"

namespace tallyrook {

Outcome<void> export_csv(Host& host, std::string path, std::string content) {
    auto target = file_to_write(host, path);
    if (!target) return target.failure();
    content.insert(0, "\xEF\xBB\xBF");
    if (auto written = target->replace(content); !written) return fail(csv_save_failed_text(written.failure()));
    return {};
}

}  // namespace tallyrook
