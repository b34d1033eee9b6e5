#pragma once

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/arguments.h"
#include "model/file_io.h"
#include "model/own_files.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// The workbook writer's own message for one of its results, unchanged.
std::string xlsx_error_text(lxw_error error);

// A workbook being laid out. The writer keeps it in memory and, when it is closed, writes its
// file into a nameless file in memory; only save() puts it on disk, whole, in place of the file
// the user chose.
class NewWorkbook {
  public:
    // A new, empty workbook; fails with the system's text framed by `framed`.
    static Outcome<NewWorkbook> create(std::string (*framed)(const Failure& why));

    lxw_workbook* get() const { return workbook_.get(); }

    // Closes the workbook and writes it over the chosen file (WriteTarget::replace). A failure
    // of either, whose detail (the writer's or the system's message) `framed` puts into the
    // failure text, leaves the chosen file as it was.
    Outcome<void> save(const WriteTarget& target, std::string (*framed)(const Failure& why)) &&;

  private:
    struct Free {
        void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
    };
    NewWorkbook(UniqueFd file, lxw_workbook* workbook) : file_(std::move(file)), workbook_(workbook) {}
    UniqueFd file_;
    std::unique_ptr<lxw_workbook, Free> workbook_;
};

// The characters of a number's plain decimal text: the shortest text that reads back as the
// same real, positional, without exponent or thousands separators.
std::size_t number_display_width(double value);

// Writes one worksheet per table into a new workbook at `path`: title lines, an empty row, a
// styled header row frozen in view, bordered data cells with numbers as numbers, and column
// widths fitted to the content. The workbook is laid out and written in memory first and takes
// the place of `path` only when complete, so a failure at any step leaves an earlier file at
// `path` as it was.
Outcome<void> export_xlsx(Host& host, std::string path, std::vector<ExportSheet> sheets);

}  // namespace tallyrook
