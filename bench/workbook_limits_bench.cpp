// Hostile workbooks read as read_xlsx_sheets reads them, each in a child process of its own, in
// families at growing sizes: what the sheets together answer (a sheet whose only cell lies in
// its last row, cells of distinct texts, a table of shared texts near its limit beside them, one
// long shared text in many cells, texts of control characters, a table of many empty texts) and
// what reading them costs in work (many sheets that name one big part, ods tables in one big
// part, xls sheets whose records overlap, a package of many parts, sheets each finding their part
// among many, number formats and cell formats in alternation). For each file: its size, the
// peak of resident memory above what the child held before the read, the processor time, the
// answer's size and how the read ended, against the budgets: 256 MB above the start, a few
// seconds (5 s), a few tens of MB answered. The floor beside the time is the bare library
// reading the same file once (libzip inflating every part, or the file's bytes read); its ratio
// tells the work beyond that.
//
//   build/bin/workbook_limits_bench [family...]      (every family when none is named)
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "testing/hostile_workbooks.h"
#include "testing/workbook_fixtures.h"

namespace fs = std::filesystem;
using namespace tallyrook::testing;

namespace {

constexpr long kMemoryBudgetMb = 256;
constexpr double kTimeBudgetSeconds = 5;
constexpr double kAnswerBudgetMb = 50;

struct Case {
    std::string family;
    std::string label;  // the size it grows by
    std::string file;
    std::function<void(const fs::path&)> write;
};

// The time the bare library takes to read the file once: libzip inflating every part of a
// package, or the bytes of any other file.
double floor_seconds(const fs::path& path) {
    auto started = std::chrono::steady_clock::now();
    std::vector<char> buffer(1 << 16);
    if (zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr)) {
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            if (part == nullptr) continue;
            while (zip_fread(part, buffer.data(), buffer.size()) > 0) {
            }
            zip_fclose(part);
        }
        zip_discard(archive);
    } else {
        std::ifstream in(path, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

std::string text_of(int i, std::size_t size) {
    std::string t = std::to_string(i);
    t.resize(size, 'x');
    return t;
}

// `cells` cells of distinct shared strings of 20 bytes, 1,000 a row: a table of shared texts as
// large as the cells.
void write_distinct_shared_strings(const fs::path& path, int cells) {
    std::string strings, sheet = "<sheetData>";
    for (int i = 0; i < cells; ++i) strings += "<si><t>" + text_of(i, 20) + "</t></si>";
    for (int r = 0; r < cells / 1000; ++r) {
        sheet += "<row>";
        for (int c = 0; c < 1000; ++c) sheet += R"(<c t="s"><v>)" + std::to_string(r * 1000 + c) + "</v></c>";
        sheet += "</row>";
    }
    write_raw_xlsx(path, {{"S", sheet + "</sheetData>"}}, strings);
}

// `cells` cells that name one shared string of 1 MiB.
void write_long_shared_text(const fs::path& path, int cells) {
    std::string sheet = "<sheetData><row>";
    for (int i = 0; i < cells; ++i) sheet += R"(<c t="s"><v>0</v></c>)";
    write_raw_xlsx(path, {{"S", sheet + "</row></sheetData>"}}, "<si><t>" + std::string(1 << 20, 'x') + "</t></si>");
}

// `mib` MiB of control characters in texts, each written as an escape of seven bytes in the file
// and of six in the answer.
void write_control_characters(const fs::path& path, int mib) {
    std::string text;
    for (int i = 0; i < (1 << 16); ++i) text += "_x0001_";
    std::string sheet = "<sheetData><row>";
    for (int i = 0; i < mib * 16; ++i) sheet += R"(<c t="inlineStr"><is><t>)" + text + "</t></is></c>";
    write_raw_xlsx(path, {{"S", sheet + "</row></sheetData>"}});
}

// A shared-string table of `mib` MiB inflated, of empty items: four bytes of offset each.
void write_empty_shared_strings(const fs::path& path, int mib) {
    std::string strings;
    strings.reserve(static_cast<std::size_t>(mib) << 20);
    while (strings.size() < (static_cast<std::size_t>(mib) << 20) - (1 << 20)) strings += "<si/>";
    write_raw_xlsx(path, {{"S", R"(<sheetData><row><c t="s"><v>0</v></c></row></sheetData>)"}}, strings);
}

// A table of shared texts near its limit, one long text of it unused, beside `cells` cells of
// distinct texts of 20 bytes: what the table holds and what the cells hold at once.
void write_table_and_cells(const fs::path& path, int cells) {
    std::string strings = "<si><t>" + std::string(28 << 20, 'x') + "</t></si>", sheet = "<sheetData>";
    for (int i = 1; i <= cells; ++i) strings += "<si><t>" + text_of(i, 20) + "</t></si>";
    for (int r = 0; r < cells / 1000; ++r) {
        sheet += "<row>";
        for (int c = 1; c <= 1000; ++c) sheet += R"(<c t="s"><v>)" + std::to_string(r * 1000 + c) + "</v></c>";
        sheet += "</row>";
    }
    write_raw_xlsx(path, {{"S", sheet + "</sheetData>"}}, strings);
}

std::vector<Case> cases(const fs::path& dir) {
    std::vector<Case> out;
    auto add = [&](std::string family, std::string label, std::string file,
                   std::function<void(const fs::path&)> write) {
        out.push_back({std::move(family), std::move(label), (dir / file).string(), std::move(write)});
    };
    for (auto format : {WorkbookFormat::xlsx, WorkbookFormat::xlsb, WorkbookFormat::ods, WorkbookFormat::xls}) {
        std::string ext = extension_of(format);
        std::vector<int> sizes =
            format == WorkbookFormat::xls ? std::vector<int>{1, 16, 17, 200} : std::vector<int>{1, 2, 20, 200};
        for (int n : sizes)
            add("far-cell", std::to_string(n) + " sheets", "far-" + std::to_string(n) + "." + ext,
                [=](const fs::path& p) { write_far_cell_workbook(p, format, n); });
    }
    for (int n : {100'000, 500'000, 1'000'000, 2'000'000})
        add("repeated-texts", std::to_string(n) + " cells", "repeated-" + std::to_string(n) + ".ods",
            [=](const fs::path& p) { write_repeated_texts_workbook(p, n); });
    for (int n : {250'000, 1'000'000})
        add("distinct-shared", std::to_string(n) + " cells", "distinct-" + std::to_string(n) + ".xlsx",
            [=](const fs::path& p) { write_distinct_shared_strings(p, n); });
    add("table-and-cells", "1000000 cells", "table-and-cells.xlsx",
        [](const fs::path& p) { write_table_and_cells(p, 1'000'000); });
    for (int n : {8, 32, 64})
        add("long-shared-text", std::to_string(n) + " MiB", "long-" + std::to_string(n) + ".xlsx",
            [=](const fs::path& p) { write_long_shared_text(p, n); });
    for (int n : {1, 5, 8})
        add("control-chars", std::to_string(n) + " MiB", "controls-" + std::to_string(n) + ".xlsx",
            [=](const fs::path& p) { write_control_characters(p, n); });
    for (int n : {16, 60})
        add("empty-shared-strings", std::to_string(n) + " MiB", "empty-strings-" + std::to_string(n) + ".xlsx",
            [=](const fs::path& p) { write_empty_shared_strings(p, n); });
    for (auto format : {WorkbookFormat::xlsx, WorkbookFormat::xlsb})
        for (int n : {2, 10, 200, 2000})
            add("one-part-sheets", std::to_string(n) + " sheets",
                "shared-" + std::to_string(n) + "." + extension_of(format),
                [=](const fs::path& p) { write_shared_part_workbook(p, format, n); });
    for (int n : {10, 2000, 10'000})
        add("ods-tables", std::to_string(n) + " tables", "tables-" + std::to_string(n) + ".ods",
            [=](const fs::path& p) { write_shared_part_workbook(p, WorkbookFormat::ods, n); });
    for (int n : {10, 1000, 10'000})
        add("xls-overlapping", std::to_string(n) + " sheets", "overlapping-" + std::to_string(n) + ".xls",
            [=](const fs::path& p) { write_shared_part_workbook(p, WorkbookFormat::xls, n); });
    for (int n : {10'000, 90'000, 200'000})
        add("many-parts", std::to_string(n) + " parts", "parts-" + std::to_string(n) + ".xlsx",
            [=](const fs::path& p) { write_many_part_sheets_workbook(p, WorkbookFormat::xlsx, 1, n); });
    for (auto format : {WorkbookFormat::xlsx, WorkbookFormat::xlsb})
        for (int n : {100, 1000, 10'000})
            add("sheets-among-parts", std::to_string(n) + " sheets",
                "among-" + std::to_string(n) + "." + extension_of(format),
                [=](const fs::path& p) { write_many_part_sheets_workbook(p, format, n, 90'000 - n); });
    for (auto format : {WorkbookFormat::xlsb, WorkbookFormat::xls, WorkbookFormat::xlsx}) {
        // Up to the largest stream the test container holds, and up to nearly the part limit.
        std::vector<int> sizes = format == WorkbookFormat::xls    ? std::vector<int>{4'000, 20'000, 180'000}
                                 : format == WorkbookFormat::xlsx ? std::vector<int>{4'000, 20'000, 200'000, 1'000'000}
                                                                  : std::vector<int>{4'000, 20'000, 200'000, 2'000'000};
        for (int n : sizes)
            add("alternating-formats", std::to_string(n) + " pairs",
                "formats-" + std::to_string(n) + "." + extension_of(format),
                [=](const fs::path& p) { write_alternating_formats_workbook(p, format, n); });
    }
    return out;
}

const char* end_text(ChildRead::End end) {
    switch (end) {
        case ChildRead::End::answered:
            return "answered";
        case ChildRead::End::out_of_memory:
            return "OUT OF MEMORY";
        case ChildRead::End::out_of_time:
            return "OUT OF TIME";
        case ChildRead::End::crashed:
            return "CRASHED";
    }
    return "";
}

// The first bytes of a UTF-8 text, at most `bytes`, cut between characters.
std::string cut_between_characters(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> wanted(argv + 1, argv + argc);
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("tallyrook-limits-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    std::printf("budgets: %ld MB above the start, %.0f s of processor time, %.0f MB answered\n", kMemoryBudgetMb,
                kTimeBudgetSeconds, kAnswerBudgetMb);
    std::printf("%-20s %-5s %-14s %10s %9s %8s %8s %9s %8s  %s\n", "family", "kind", "size", "file KB", "peak MB",
                "cpu s", "floor s", "ratio", "answer", "end");
    bool within = true;
    for (const auto& c : cases(dir)) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.family) == wanted.end()) continue;
        c.write(c.file);
        double floor = floor_seconds(c.file);
        // Room to measure a read beyond the budgets rather than stop it there.
        auto read = read_in_child(c.file, rlim_t{4} << 30, 120);
        double answer_mb = static_cast<double>(read.answer.size()) / 1e6;
        bool ok = read.end == ChildRead::End::answered && read.peak_mb <= kMemoryBudgetMb &&
                  read.cpu_seconds <= kTimeBudgetSeconds && answer_mb <= kAnswerBudgetMb;
        within = within && ok;
        std::string how = read.answer.starts_with("\"") ? cut_between_characters(read.answer, 200) : "grid";
        std::printf("%-20s %-5s %-14s %10.1f %9ld %8.2f %8.3f %8.0fx %7.1fM  %s %s %s\n", c.family.c_str(),
                    fs::path(c.file).extension().string().substr(1).c_str(), c.label.c_str(),
                    static_cast<double>(fs::file_size(c.file)) / 1024, read.peak_mb, read.cpu_seconds, floor,
                    floor > 0 ? read.cpu_seconds / floor : 0.0, answer_mb, ok ? "within" : "OVER", end_text(read.end),
                    how.c_str());
        std::fflush(stdout);
        fs::remove(c.file);
    }
    fs::remove_all(dir);
    std::printf("%s\n", within ? "every file within the budgets" : "some files beyond the budgets");
    return within ? 0 : 1;
}
