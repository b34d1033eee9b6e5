#include "spreadsheet/csv_export.h"

#include "model/file_io.h"

namespace tallyrook {

Outcome<void> export_csv(Host&, std::string path, std::string content) {
    content.insert(0, "\xEF\xBB\xBF");
    if (auto written = replace_file(path, content); !written) return fail(csv_save_failed_text(written.error()));
    return {};
}

}  // namespace tallyrook
