// Workbook reading through the command core against libzip and pugixml doing the same work in
// the same run, each side producing the same reply text:
// - read_xlsx_sheets of a 10,000-row sheet (six columns of texts and numbers, written by
//   libxlsxwriter): the bare side inflates the shared strings and the sheet, parses both and
//   writes the grid with a minimal JSON writer;
// - import_prize_formula of the template workbook: the bare side reads the template's sheet the
//   same way, writes the formula file through a temporary file, fsync and rename, and the reply.
// Prints each command figure beside its bare figure with the ratio; the budget is 2x.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <pugixml.hpp>
#include <random>

#include "bare_json.h"
#include "core/dispatcher.h"
#include "fixtures.h"
#include "prizes/commands.h"
#include "ratio_reporter.h"
#include "spreadsheet/commands.h"
#include "spreadsheet/prize_formula_template.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Counts data rows only: the header takes row 0 and the data rows 1 to 10000, so the sheet holds
// 10,001 rows.
constexpr int kRows = 10000;

// Values depend on the row number alone, so each run writes the same cells. Row 10, for example,
// gets age 20 + 10 = 30, the even-row sex text, the first province (10 % 3 is 1), score 40 + 10 *
// 0.25 = 42.5, and a note because 10 divides by 10.
void write_large_workbook(const fs::path& path) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "นักกีฬา");
    const char* headers[] = {"ชื่อ", "อายุ", "เพศ", "จังหวัด", "คะแนน", "หมายเหตุ"};
    for (lxw_col_t c = 0; c < 6; ++c) worksheet_write_string(sheet, 0, c, headers[c], nullptr);
    for (lxw_row_t r = 1; r <= kRows; ++r) {
        std::string name = "นักกีฬา หมายเลข " + std::to_string(r);
        worksheet_write_string(sheet, r, 0, name.c_str(), nullptr);
        worksheet_write_number(sheet, r, 1, 20 + r % 50, nullptr);
        worksheet_write_string(sheet, r, 2, r % 2 ? "ชาย" : "หญิง", nullptr);
        worksheet_write_string(sheet, r, 3, r % 3 ? "เชียงใหม่" : "ขอนแก่น", nullptr);
        // Scores run from 40 to 64 in quarter steps. Quarters are exact in binary, so the stored
        // number text has no long tail of digits.
        worksheet_write_number(sheet, r, 4, 40 + (r % 97) * 0.25, nullptr);
        // Nine data rows in ten end at the fifth column, so a reader has to pad them to the
        // header's width. The quotation marks in the note make both JSON writers escape.
        if (r % 10 == 0) worksheet_write_string(sheet, r, 5, "ตีได้ \"ดี\"", nullptr);
    }
    // libxlsxwriter assembles and writes the file only here, and frees the workbook with its
    // sheets, so neither pointer may be used afterwards.
    workbook_close(workbook);
}

// Owns one temporary folder holding both workbooks and a separate data folder for each side, so
// the formula file of the bare import lands apart from the command's data.
struct Fixtures {
    fs::path root;
    fs::path large;
    fs::path templ;

    Fixtures() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("tallyrook-sheet-bench-" + std::to_string(rd()));
        // Creating the two subfolders also creates the root, which must exist before the workbooks
        // are written into it.
        for (const char* side : {"command", "bare"}) fs::create_directories(root / side);
        large = root / "large.xlsx";
        templ = root / "template.xlsx";
        write_large_workbook(large);
        // This host exists only to obtain a write target for the template; the measured commands
        // run on the host inside CommandRunner.
        bench::BenchApp host(root / "data");
        auto target = file_to_write(host, templ.string());
        if (!target || !write_prize_formula_template(*target)) throw std::runtime_error("template not written");
    }
    ~Fixtures() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixtures& fixtures() {
    // Built on the first call and destroyed at normal program exit, so the benchmarks share one
    // pair of workbooks and the folder goes after the last of them.
    static Fixtures f;
    return f;
}

// Runs one command as the dispatcher's worker does.
class CommandRunner {
  public:
    // Joins the command lists of both modules into one table, moving each entry out of the
    // temporary list its function returns.
    explicit CommandRunner(const fs::path& data) : app_(data) {
        for (auto* part : {&spreadsheet_commands, &prizes_commands})
            for (auto& c : part()) table_.push_back(std::move(c));
    }
    // Searches the table in order and runs the first command of that name. An unknown name is a
    // mistake in the benchmark itself, so it throws instead of giving a failed reply.
    Reply run(std::string_view name, const json& args) {
        for (const auto& c : table_)
            if (c.name == name) return run_command(app_, c, Call{std::string(name), args, "main"});
        throw std::logic_error("no command " + std::string(name));
    }

  private:
    bench::BenchApp app_;
    std::vector<Command> table_;
};

// ---- the bare side ----

std::string zip_part(zip_t* archive, const char* name) {
    zip_file_t* file = zip_fopen(archive, name, 0);
    std::string bytes;
    // Inflates in pieces of up to 65,536 bytes. zip_fread returns the count it delivered, which
    // may be less than the buffer, so only that many bytes are appended; 0 marks the end of the
    // part.
    char buffer[1 << 16];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
    return bytes;
}

std::vector<std::string> shared_strings(zip_t* archive) {
    std::string xml = zip_part(archive, "xl/sharedStrings.xml");
    pugi::xml_document doc;
    // Parsing in place rewrites the buffer and leaves the nodes pointing into it, so xml must
    // outlive doc. The texts are copied into strings before both go out of scope.
    doc.load_buffer_inplace(xml.data(), xml.size());
    std::vector<std::string> strings;
    // Cells refer to these strings by position, so one entry is added per si element, even an
    // empty one; skipping any would shift the later indexes.
    for (auto si : doc.child("sst").children("si")) strings.emplace_back(si.child("t").child_value());
    return strings;
}

// The sheet as rows of texts: shared strings looked up, numbers as stored.
std::vector<std::vector<std::string>> bare_rows(zip_t* archive) {
    auto strings = shared_strings(archive);
    std::string xml = zip_part(archive, "xl/worksheets/sheet1.xml");
    pugi::xml_document doc;
    doc.load_buffer_inplace(xml.data(), xml.size());
    std::vector<std::vector<std::string>> rows;
    std::size_t width = 0;
    for (auto row : doc.child("worksheet").child("sheetData").children("row")) {
        // Rows absent from the XML become empty rows. If row 1 is followed by row 4, the list
        // grows from 1 to 3 entries and the new row lands at index 3. This needs ascending row
        // numbers, since a smaller one would cut rows off.
        rows.resize(row.attribute("r").as_uint() - 1);
        std::vector<std::string> cells;
        for (auto c : row.children("c")) {
            const char* ref = c.attribute("r").value();
            // Takes the column from the first letter alone, so C5 gives 2. This holds for columns
            // A to Z.
            std::size_t col = static_cast<std::size_t>(ref[0] - 'A');
            // Fills skipped cells with empty texts: when C follows A, the size goes from 1 to 2
            // and the cell is then added at index 2. Cells must come in column order.
            cells.resize(col);
            const char* v = c.child("v").child_value();
            // A shared string cell stores an index into the table, while a number cell is kept as
            // its stored text, such as 42.5. A missing type attribute reads as an empty text and
            // takes the number path.
            cells.emplace_back(*c.attribute("t").value() == 's' ? strings[std::strtoul(v, nullptr, 10)] : v);
        }
        width = std::max(width, cells.size());
        rows.push_back(std::move(cells));
    }
    // The full width is known only after the last row, so padding needs a second pass. It also
    // lets bare_import index a short row without checking its length.
    for (auto& r : rows) r.resize(width);
    return rows;
}

std::string bare_read_sheets(const fs::path& path) {
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    auto rows = bare_rows(archive);
    zip_discard(archive);
    // The sheet name is fixed to the one write_large_workbook gives, because bare_rows never reads
    // names. Number cells are written as JSON strings too.
    std::string out = R"([{"name":"นักกีฬา","rows":[)";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += ',';
        out += '[';
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c) out += ',';
            bench::bare_json_string(out, rows[r][c]);
        }
        out += ']';
    }
    return out + "]}]";
}

// Turns an empty cell into JSON null and passes other text through without quotes, so it fits
// number cells only.
std::string nullable(const std::string& v) { return v.empty() ? "null" : v; }

// The template's rows 4 to 8 as the import reads them, the file written as the import writes
// it, and the reply.
std::string bare_import(const fs::path& path, const fs::path& data) {
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    auto rows = bare_rows(archive);
    zip_discard(archive);
    std::string reply = "{\"name\":";
    bench::bare_json_string(reply, rows[0][1]);
    reply += ",\"prizes\":[";
    std::string file = "[\n  {\n    \"name\": ";
    bench::bare_json_string(file, rows[0][1]);
    file += ",\n    \"prizes\": [";
    // Index 3 is sheet row 4, the first prize; the loop runs to the last row of the sheet. The
    // formula's name came from the second cell of row 1.
    for (std::size_t r = 3; r < rows.size(); ++r) {
        const auto& row = rows[r];
        bool ranked = !row[1].empty();
        std::string rank = nullable(row[1]), sex = ranked ? "\"each\"" : "null";
        // Appends .0 so that a whole percentage reads as a floating-point number: a stored 40
        // becomes 40.0. A stored fraction would not fit this form.
        std::string percent = row[3].empty() ? "null" : row[3] + ".0", amount = nullable(row[4]);
        std::string source = row[5].find("สำรอง") != std::string::npos ? "\"reserve\"" : "\"budget\"";
        // Reply and file grow in the same pass, the reply compact and the file indented, so each
        // separator goes to both from the second prize on.
        if (r > 3) reply += ',', file += ',';
        reply += "{\"name\":";
        bench::bare_json_string(reply, row[0]);
        reply += ",\"rank\":" + rank + ",\"sex\":" + sex + ",\"percent\":" + percent + ",\"amount\":" + amount +
                 ",\"source\":" + source + "}";
        file += "\n      {\n        \"name\": ";
        bench::bare_json_string(file, row[0]);
        file += ",\n        \"rank\": " + rank + ",\n        \"sex\": " + sex + ",\n        \"percent\": " + percent +
                ",\n        \"amount\": " + amount + ",\n        \"source\": " + source + "\n      }";
    }
    reply += "]}";
    file += "\n    ]\n  }\n]";
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system and replaces the old file in one step.
    fs::path target = data / "prize-formulas.json", temp = data / "prize-formulas.json.tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) throw std::runtime_error("write");
    ::fsync(fd);
    ::close(fd);
    // Comes after the data is flushed, so the final name does not point at contents that have yet
    // to reach the disk.
    std::rename(temp.c_str(), target.c_str());
    // The rename is durable once its folder is, as the command makes it.
    int folder = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
    return reply;
}

// ---- benchmarks ----

void expect(benchmark::State& state, const Reply& reply, const std::string& bare) {
    if (!reply.ok)
        state.SkipWithError(reply.json.c_str());
    else if (reply.json != bare) {
        // Prints both whole texts to stderr for comparison, since the benchmark's error carries
        // only a short message.
        std::fprintf(stderr, "%s\n%s\n", reply.json.c_str(), bare.c_str());
        state.SkipWithError("the two sides answer different texts");
    }
}

void BM_ReadSheets_Command(benchmark::State& state) {
    CommandRunner core(fixtures().root / "command");
    json args = {{"path", fixtures().large.string()}};
    // Both sides run once before the timed loop and their replies are compared. A mismatch marks
    // the benchmark as failed and its loop is then skipped, so no time is reported for unequal
    // work.
    expect(state, core.run("read_xlsx_sheets", args), bare_read_sheets(fixtures().large));
    for (auto _ : state) {
        auto reply = core.run("read_xlsx_sheets", args);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ReadSheets_Command)->Unit(benchmark::kMillisecond);

void BM_ReadSheets_Bare(benchmark::State& state) {
    for (auto _ : state) {
        auto reply = bare_read_sheets(fixtures().large);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ReadSheets_Bare)->Unit(benchmark::kMillisecond);

void BM_ImportTemplate_Command(benchmark::State& state) {
    CommandRunner core(fixtures().root / "command");
    json args = {{"path", fixtures().templ.string()}};
    // The bare import writes its formula file into its own folder during this check as well, so
    // the timed bare runs may replace an existing file.
    expect(state, core.run("import_prize_formula", args), bare_import(fixtures().templ, fixtures().root / "bare"));
    for (auto _ : state) {
        auto reply = core.run("import_prize_formula", args);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ImportTemplate_Command)->Unit(benchmark::kMillisecond);

void BM_ImportTemplate_Bare(benchmark::State& state) {
    for (auto _ : state) {
        auto reply = bare_import(fixtures().templ, fixtures().root / "bare");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ImportTemplate_Bare)->Unit(benchmark::kMillisecond);

void print_ratios(const bench::RatioReporter& ms) {
    std::printf("\nspreadsheet reading against libzip + pugixml (budget 2x)\n");
    // The names are the middle parts of the benchmark function names, so BM_ReadSheets_Command
    // pairs with BM_ReadSheets_Bare. Renaming a benchmark means changing this list too.
    ms.print_against_bare("command", "_Command", {"ReadSheets", "ImportTemplate"}, 16, 2.0);
}

}  // namespace
}  // namespace tallyrook

int main(int argc, char** argv) { return tallyrook::bench::run_with_ratios(argc, argv, tallyrook::print_ratios); }
