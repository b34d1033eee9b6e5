#pragma once

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/arguments.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// The workbook writer's own message for one of its results, unchanged.
std::string xlsx_error_text(lxw_error error);

struct XlsxFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
// A workbook being laid out in memory; its file is written only by save_xlsx_replacing.
using XlsxHandle = std::unique_ptr<lxw_workbook, XlsxFree>;

// The name a workbook is written under before it takes the place of `target`: a new name in
// the target's folder, so the final rename stays on one file system.
std::filesystem::path temporary_xlsx_name(const std::filesystem::path& target);

// Writes the laid-out workbook (created on `temp`) and renames it over `target`. A target that
// exists but may not be written is refused as a direct write would be, and the new file keeps
// its permission bits. The temporary file is removed on every failure, whose detail (the
// writer's or the system's message) `framed` puts into the failure text.
Outcome<void> save_xlsx_replacing(XlsxHandle workbook, const std::filesystem::path& temp,
                                  const std::filesystem::path& target, std::string (*framed)(std::string_view detail));

// The characters of a number's plain decimal text: the shortest text that reads back as the
// same real, positional, without exponent or thousands separators.
std::size_t number_display_width(double value);

// Writes one worksheet per table into a new workbook at `path`: title lines, an empty row, a
// styled header row frozen in view, bordered data cells with numbers as numbers, and column
// widths fitted to the content. The workbook is laid out in memory first; the file is written
// under a temporary name in the same folder and renamed over `path` only when complete, so a
// failure at any step leaves an earlier file at `path` as it was.
Outcome<void> export_xlsx(Host& host, std::string path, std::vector<ExportSheet> sheets);

}  // namespace tallyrook
