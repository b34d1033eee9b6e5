#pragma once

// Small workbooks written as other programs write them, each showing one thing a reader has to
// read as those programs do, with the answer read_workbook_sheets gives for it. The tests read
// each; the fuzz targets start from them.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tallyrook::testing {

struct WrittenWorkbook {
    std::string file;  // a name with the format's extension, naming what the workbook shows
    std::function<void(const std::filesystem::path&)> write;
    nlohmann::json answer;  // the sheets as read_workbook_sheets answers them, or its failure text
};

std::vector<WrittenWorkbook> workbooks_as_others_write_them();

}  // namespace tallyrook::testing
