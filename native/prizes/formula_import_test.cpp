/*
 * Drives the import, export and list commands through a fake host, with workbooks mostly built
 * cell by cell in a temporary folder, and tests the number reader directly. Replies are compared
 * as JSON: a formula on success, a single message text on failure. Several tests also check that a
 * failed import leaves the stored list as it was, by writing an empty list first and reading it
 * back. Row rules and sheet layouts are tables of cases, and the last tests cover replacing a
 * formula of the same name and imports running at once.
 */
#include "prizes/formula_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/test_support.h"
#include "testing/workbook_fixtures.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace testing;

// A program in a temporary folder, its data directory the "data" folder beside it.
struct Fixture {
    TempDir tmp;
    FakeHost host;
    // Built from both members above, so it must stay declared after them.
    fs::path formulas;

    Fixture() : formulas(place_program(host, tmp.path()) / "prize-formulas.json") {}
    fs::path path(const std::string& name) const { return tmp.path() / name; }
    Reply import(const fs::path& workbook) {
        return invoke(host, "import_prize_formula", {{"path", workbook.string()}});
    }
    // Something stored, to see that a failed import leaves it as it was.
    void write_stored_marker() const { std::ofstream(formulas, std::ios::binary) << "[]"; }
    std::string stored() const {
        std::ifstream in(formulas, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A failed reply carries its message as a JSON string, quotes included, so the expected text is
// encoded the same way.
std::string failure(const std::string& text) { return json(text).dump(); }

json prize(const std::string& name, json rank, json sex, json percent, json amount, const char* source) {
    return {{"name", name}, {"rank", rank}, {"sex", sex}, {"percent", percent}, {"amount", amount}, {"source", source}};
}

// What the exported template must read back as. The rows that pay an amount carry null for the
// percent, and the last prize has no rank, so its sex is null as well.
const json kTemplateFormula = {
    {"name", "Top 4 + น้ำใจนักกีฬา"},
    {"prizes",
     {prize("ชนะเลิศ", 1, "each", 35.0, nullptr, "budget"), prize("รองชนะเลิศอันดับ 1", 2, "each", 26.0, nullptr, "budget"),
      prize("รองชนะเลิศอันดับ 2", 3, "each", 17.0, nullptr, "budget"), prize("ชมเชย", 4, "each", nullptr, 100, "budget"),
      prize("น้ำใจนักกีฬา", nullptr, nullptr, nullptr, 200, "reserve")}}};

TEST(PrizeFormulaTemplate, imported_unchanged_gives_the_example_formula) {
    Fixture f;
    fs::path book = f.path("แม่แบบสูตรรางวัล.xlsx");
    for (int pass = 0; pass < 2; ++pass) {  // the second export replaces the first file
        EXPECT_EQ(invoke(f.host, "export_prize_formula_template", {{"path", book.string()}}).json, "null");
        auto reply = f.import(book);
        ASSERT_TRUE(reply.ok) << reply.json;
        EXPECT_EQ(json::parse(reply.json), kTemplateFormula);
    }
    // Two imports leave one formula, since the second replaced the first by name.
    EXPECT_EQ(json::parse(invoke(f.host, "list_prize_formulas").json), json::array({kTemplateFormula}));
    auto entries = std::distance(fs::directory_iterator(f.tmp.path()), fs::directory_iterator());
    EXPECT_EQ(entries, 2) << "the program's folder and the template, no temporary file";

    // Two sheets; the first's used range is A1:F8, its ranks and money read back as numbers.
    auto sheets = json::parse(invoke(f.host, "read_xlsx_sheets", {{"path", book.string()}}).json);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[1]["name"], "วิธีกรอก");
    EXPECT_EQ(sheets[0]["name"], "สูตรรางวัล");
    // The rows come back as texts, so the number 35 shows as "35"; the cell kinds are checked
    // separately below.
    EXPECT_EQ(sheets[0]["rows"],
              json::parse(R"json([["ชื่อสูตร", "Top 4 + น้ำใจนักกีฬา", "", "", "", ""], ["", "", "", "", "", ""],
                  ["ชื่อรางวัล", "อันดับ", "เพศ", "% ของงบ", "จำนวนเงิน (บาท)", "จ่ายจาก"],
                  ["ชนะเลิศ", "1", "ชาย/หญิง", "35", "", "งบรางวัล"],
                  ["รองชนะเลิศอันดับ 1", "2", "ชาย/หญิง", "26", "", "งบรางวัล"],
                  ["รองชนะเลิศอันดับ 2", "3", "ชาย/หญิง", "17", "", "งบรางวัล"],
                  ["ชมเชย", "4", "ชาย/หญิง", "", "100", "งบรางวัล"],
                  ["น้ำใจนักกีฬา", "", "", "", "200", "เงินสำรอง"]])json"));
    auto workbook = open_workbook(book.string());
    ASSERT_TRUE(workbook);
    auto range = (*workbook)->read_sheet(0);
    ASSERT_TRUE(range);
    // Rows and columns count from zero: the first prize's rank and percent, then the amounts 100
    // and 200.
    for (auto [row, col] : {std::pair{3, 1}, {3, 3}, {6, 4}, {7, 4}})
        EXPECT_EQ(range->at(row, col).kind, CellKind::real);
}

TEST(PrizeFormulaTemplate, a_folder_that_does_not_exist_fails_the_save) {
    Fixture f;
    auto reply = invoke(f.host, "export_prize_formula_template", {{"path", f.path("none/แม่แบบ.xlsx").string()}});
    ASSERT_FALSE(reply.ok);
    EXPECT_TRUE(json::parse(reply.json).get<std::string>().starts_with("บันทึกแม่แบบไม่สำเร็จ (")) << reply.json;
}

TEST(CellToNumber, texts_typed_as_numbers) {
    struct Case {
        const char* text;
        CellNumber::Kind kind;
        double value;
    };
    // The numbers cover commas, a space before the percent sign, a repeated percent sign, a point
    // with digits on one side, exponents and overflow to infinity. Then come texts that hold
    // nothing, which count as blank, and texts the grammar refuses, among them an inner space, an
    // exponent without digits, hexadecimal and a lone point.
    const Case cases[] = {
        {"1,000", CellNumber::number, 1000},
        {" 35 % ", CellNumber::percent, 35},
        {"5%%", CellNumber::percent, 5},
        {".5", CellNumber::number, 0.5},
        {"5.", CellNumber::number, 5},
        {"+7", CellNumber::number, 7},
        {"-2e3", CellNumber::number, -2000},
        {"1e400", CellNumber::number, HUGE_VAL},
        {"-Infinity", CellNumber::number, -HUGE_VAL},
        {"  ", CellNumber::empty, 0},
        {",", CellNumber::empty, 0},
        {"%", CellNumber::not_a_number, 0},
        {"%5", CellNumber::not_a_number, 0},
        {"฿5", CellNumber::not_a_number, 0},
        {"1 000", CellNumber::not_a_number, 0},
        {"1e", CellNumber::not_a_number, 0},
        {"0x10", CellNumber::not_a_number, 0},
        {".", CellNumber::not_a_number, 0},
    };
    for (const auto& c : cases) {
        auto n = cell_to_number(Cell::of_text(c.text));
        EXPECT_EQ(n.kind, c.kind) << c.text;
        // A blank has no meaningful value, and a wrong kind has already been reported above.
        if (n.kind == c.kind && c.kind != CellNumber::empty) {
            EXPECT_EQ(n.value, c.value) << c.text;
        }
    }
    // Kept out of the table because NaN is unequal to itself, so the value check there would fail.
    auto nan = cell_to_number(Cell::of_text("NaN"));
    EXPECT_TRUE(nan.kind == CellNumber::number && std::isnan(nan.value));
    EXPECT_EQ(cell_to_number(Cell::of(CellKind::date_time)).kind, CellNumber::not_a_number);
    EXPECT_EQ(cell_to_number(Cell::of(CellKind::boolean)).kind, CellNumber::not_a_number);
    EXPECT_EQ(cell_to_number(Cell::of_integer(3)).value, 3);
}

// A value typed into one cell of a prize row.
struct Typed {
    // The default, none, writes no cell at all, so {} in a row of cases leaves that place missing
    // from the sheet.
    enum { none, number, text, date } kind = none;
    double n = 0;
    std::string t;
};
Typed num(double v) { return {Typed::number, v, {}}; }
Typed txt(std::string v) { return {Typed::text, 0, std::move(v)}; }
const Typed kDate{Typed::date, 0, {}};

void put(std::vector<FixtureCell>& cells, std::uint32_t row, std::uint32_t col, const Typed& v) {
    if (v.kind == Typed::number) cells.push_back(real_cell(row, col, v.n));
    if (v.kind == Typed::text) cells.push_back(text_cell(row, col, v.t));
    if (v.kind == Typed::date) cells.push_back(date_cell(row, col));
}

// The template's layout: the name row, an empty row, the header row, then the prize rows.
std::vector<FixtureCell> formula_sheet(const std::string& name, std::vector<std::vector<Typed>> rows) {
    // An empty name still gives a text cell, which the import must treat like no name.
    std::vector<FixtureCell> cells{text_cell(0, 0, "ชื่อสูตร"), text_cell(0, 1, name)};
    const char* headers[] = {"ชื่อรางวัล", "อันดับ", "เพศ", "% ของงบ", "จำนวนเงิน (บาท)", "จ่ายจาก"};
    for (std::uint32_t c = 0; c < 6; ++c) cells.push_back(text_cell(2, c, headers[c]));
    // Prize rows start at index 3, so the first one is row 4 in the messages.
    for (std::uint32_t r = 0; r < rows.size(); ++r)
        for (std::uint32_t c = 0; c < rows[r].size(); ++c) put(cells, 3 + r, c, rows[r][c]);
    return cells;
}

// One workbook with a single prize row for each case, imported into the same store; the formula's
// name is the same too, so an accepted one replaces the one before.
TEST(ImportPrizeFormula, each_prize_row_rule) {
    struct Case {
        Typed rank;
        std::string sex;
        Typed percent;
        Typed amount;
        std::string source;
        json expected;  // the prize, or the row's message
    };
    auto ok = [](json rank, json sex, json percent, json amount, const char* source = "budget") {
        return prize("แถวทดสอบ", rank, sex, percent, amount, source);
    };
    // Some of the results worked out: a rank of 1e19 is clamped to the largest int64; a percent of
    // 0.25 becomes 25, 1 becomes 100, 1.5 stays, and 0.07 times 100 is 7.000000000000001 in
    // doubles; "1,5" loses its comma and is 15. The amounts 99.5 and 2.5 round to 100 and 3, while
    // -0.4 is refused before rounding. Rank is checked before percent and percent before amount,
    // so a row with several faults reports the earliest.
    const Case cases[] = {
        {num(2.5), "", num(10), {}, "", kRankNotWhole},
        {num(0), "", {}, {}, "", kRankNotWhole},  // the rank is checked before the money
        {num(-1), "", {}, num(5), "", kRankNotWhole},
        {num(1e19), "", num(10), {}, "", ok(9223372036854775807, "each", 10.0, nullptr)},
        {txt("หนึ่ง"), "", num(10), {}, "", kRankNotNumber},
        {kDate, "", num(10), {}, "", kRankNotNumber},
        {{}, "ชาย", {}, num(100), "", ok(nullptr, nullptr, nullptr, 100)},
        {txt("3%"), "", num(10), {}, "", ok(3, "each", 10.0, nullptr)},
        {num(1), " หญิง ", num(0.25), {}, "", ok(1, "female", 25.0, nullptr)},
        {num(1), "ชาย", num(1), {}, "", ok(1, "male", 100.0, nullptr)},
        {num(1), "ชาย/หญิง", num(1.5), {}, "", ok(1, "each", 1.5, nullptr)},
        {num(2), "", num(0.07), {}, "", ok(2, "each", 7.000000000000001, nullptr)},
        {num(2), "", txt("30%"), {}, "", ok(2, "each", 30.0, nullptr)},
        {num(2), "", txt("0.5%"), {}, "", ok(2, "each", 0.5, nullptr)},
        {num(2), "", txt("1,5"), {}, "", ok(2, "each", 15.0, nullptr)},
        {num(2), "", num(0), {}, "", kPercentNotPositive},
        {num(2), "", num(-10), {}, "", kPercentNotPositive},
        {num(2), "", txt("สิบ"), {}, "", kPercentNotNumber},
        {{}, "", {}, num(99.5), "", ok(nullptr, nullptr, nullptr, 100)},
        {{}, "", {}, num(2.5), "", ok(nullptr, nullptr, nullptr, 3)},
        {{}, "", {}, txt("1,200"), "", ok(nullptr, nullptr, nullptr, 1200)},
        {{}, "", {}, txt("500%"), "", ok(nullptr, nullptr, nullptr, 500)},
        {{}, "", {}, num(0), "", ok(nullptr, nullptr, nullptr, 0)},
        {{}, "", {}, num(-5), "", kAmountNegative},
        {{}, "", {}, num(-0.4), "", kAmountNegative},
        {{}, "", {}, txt("ห้าร้อย"), "", kAmountNotNumber},
        {{}, "", num(10), num(500), "", kPercentOrAmount},
        {num(1), "", {}, {}, "", kPercentOrAmount},
        {{}, "", {}, num(200), "เงินสำรอง", ok(nullptr, nullptr, nullptr, 200, "reserve")},
        {{}, "", {}, num(200), "งบรางวัล", ok(nullptr, nullptr, nullptr, 200, "budget")},
    };
    Fixture f;
    int i = 0;
    for (const auto& c : cases) {
        // The counter moves on here, so the case being checked is i - 1 below.
        fs::path book = f.path("case" + std::to_string(i++) + ".xlsx");
        // Sex and source are written as text cells even when blank, unlike the typed values, which
        // may be missing.
        write_xlsx_fixture(book, {{"สูตร", formula_sheet("ทดสอบ", {{txt("แถวทดสอบ"), c.rank, txt(c.sex), c.percent,
                                                                   c.amount, txt(c.source)}})}});
        auto reply = f.import(book);
        if (c.expected.is_string()) {
            EXPECT_EQ(reply.json, failure("แถว 4 (แถวทดสอบ): " + c.expected.get<std::string>())) << i - 1;
        } else {
            ASSERT_TRUE(reply.ok) << i - 1 << ": " << reply.json;
            EXPECT_EQ(json::parse(reply.json)["prizes"], json::array({c.expected})) << i - 1;
        }
    }
}

TEST(ImportPrizeFormula, layouts_of_the_whole_sheet) {
    const std::vector<Typed> good{txt("ชนะเลิศ"), num(1), {}, num(35)};
    struct Case {
        const char* what;
        const char* file;
        std::vector<FixtureSheet> sheets;
        json expected;  // the formula, or the message
    };
    // A nameless row is skipped before its cells are checked, so the word in its rank column does
    // no harm, but a note under the table counts as a named row and fails for want of a percent or
    // amount. The file's name loses its last extension alone, which leaves the .v2. The unknown
    // header word leaves the 500 beneath it unread, so that row has no amount. In the last case
    // the used range starts at the sheet's third row and second column; the header is then row 1
    // and the prize row 2.
    const Case cases[] = {
        {"only the upper of two bad rows",
         "a.xlsx",
         {{"S", formula_sheet("F", {{txt("หนึ่ง"), num(0)}, {txt("สอง"), txt("x")}})}},
         "แถว 4 (หนึ่ง): อันดับต้องเป็นเลขจำนวนเต็มตั้งแต่ 1"},
        {"a row without a name is skipped",
         "a.xlsx",
         {{"S", formula_sheet("F", {{{}, txt("คำ")}, {}, good})}},
         {{"name", "F"}, {"prizes", {prize("ชนะเลิศ", 1, "each", 35.0, nullptr, "budget")}}}},
        {"a note below the table is a row",
         "a.xlsx",
         {{"S", formula_sheet("F", {good, {}, {txt("หมายเหตุ: ดูวิธีกรอก")}})}},
         "แถว 6 (หมายเหตุ: ดูวิธีกรอก): ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง"},
        {"an empty name cell names the formula after the file",
         "สูตรของฉัน.v2.xlsx",
         {{"S", formula_sheet("", {good})}},
         {{"name", "สูตรของฉัน.v2"}, {"prizes", {prize("ชนะเลิศ", 1, "each", 35.0, nullptr, "budget")}}}},
        {"the table on the second sheet is not read",
         "a.xlsx",
         {{"ว่าง", {}}, {"S", formula_sheet("F", {good})}},
         kNoPrizeHeader},
        {"a name row without a header row",
         "a.xlsx",
         {{"S", {text_cell(0, 0, "ชื่อสูตร"), text_cell(0, 1, "F"), text_cell(2, 0, "รางวัล")}}},
         kNoPrizeHeader},
        {"a header row without prize rows", "a.xlsx", {{"S", formula_sheet("F", {})}}, kNoPrizeRows},
        {"no percent column; an unknown header word",
         "a.xlsx",
         {{"S",
           {text_cell(0, 0, "ชื่อรางวัล"), text_cell(0, 1, "อันดับ"), text_cell(0, 2, "เงินรางวัล"), text_cell(1, 0, "ชนะเลิศ"),
            int_cell(1, 1, 1), int_cell(1, 2, 500)}}},
         "แถว 2 (ชนะเลิศ): ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง"},
        {"rows count from the top of the used range",
         "a.xlsx",
         {{"S",
           {text_cell(2, 1, "ชื่อรางวัล"), text_cell(2, 2, "บาท"), text_cell(3, 1, "ชนะเลิศ"), text_cell(3, 2, "-1")}}},
         "แถว 2 (ชนะเลิศ): จำนวนเงินติดลบไม่ได้"},
    };
    for (const auto& c : cases) {
        // An accepted formula stored by one case would change the bytes expected by the next, so
        // each case has its own folder.
        Fixture f;
        f.write_stored_marker();
        fs::path book = f.path(c.file);
        write_xlsx_fixture(book, c.sheets);
        auto reply = f.import(book);
        if (c.expected.is_string()) {
            EXPECT_EQ(reply.json, failure(c.expected.get<std::string>())) << c.what;
            EXPECT_EQ(f.stored(), "[]") << c.what << ": a failed read leaves the file alone";
        } else {
            ASSERT_TRUE(reply.ok) << c.what << ": " << reply.json;
            EXPECT_EQ(json::parse(reply.json), c.expected) << c.what;
        }
    }
}

TEST(ImportPrizeFormula, workbooks_that_cannot_be_read) {
    Fixture f;
    write_bytes(f.path("notes.xlsx"), "not a workbook");
    EXPECT_EQ(f.import(f.path("notes.xlsx")).json, failure("เปิดไฟล์ Excel ไม่ได้ (Not a zip archive)"));
    // This one opens as a workbook, but its cell refers to shared string 0 and no such string is
    // stored, so the failure comes from reading the sheet and names it.
    write_raw_xlsx(f.path("bad.xlsx"), {{"แผ่น", R"(<sheetData><row><c t="s"><v>0</v></c></row></sheetData>)"}});
    EXPECT_EQ(f.import(f.path("bad.xlsx")).json, failure("อ่านชีต \"แผ่น\" ไม่ได้ (shared string 0 does not exist)"));
    // No marker was written here: a failed import must not create the file either.
    EXPECT_FALSE(fs::exists(f.formulas));
}

TEST(ImportPrizeFormula, fuzzed_xls_files_answer_a_text_under_any_name) {
    Fixture f;
    f.write_stored_marker();
    // The first lost a character of its header, the second holds a note below its table.
    const std::string expected[] = {
        "ไม่พบหัวตาราง \"ชื่อรางวัล\" — ใช้แม่แบบจากปุ่ม \"ดาวน์โหลดแม่แบบ Excel\"",
        "แถว 6 (x): ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง",
    };
    // The files must come in the order of the texts above, and there may be at most two of them.
    auto files = fuzzed_xls_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The same message under each name shows that the content, not the extension, decides how
        // a file is read.
        for (const char* name : {"book.xls", "x.csv", "X.XLSX"}) {
            fs::copy_file(files[i], f.path(name), fs::copy_options::overwrite_existing);
            EXPECT_EQ(f.import(f.path(name)).json, failure(expected[i])) << files[i].filename() << " as " << name;
        }
    }
    EXPECT_EQ(f.stored(), "[]");
}

TEST(ImportPrizeFormula, same_name_replaces_and_moves_to_the_end) {
    Fixture f;
    // The stored list grows to A, then A, B, then A, B, C, and ends as A, C, B, because the second
    // B removes the first and is appended.
    for (const char* name : {"A", "B", "C", "B"}) {
        write_xlsx_fixture(f.path("f.xlsx"), {{"S", formula_sheet(name, {{txt(name), {}, {}, {}, num(100)}})}});
        ASSERT_TRUE(f.import(f.path("f.xlsx")).ok) << name;
    }
    std::vector<std::string> names;
    for (const auto& formula : json::parse(invoke(f.host, "list_prize_formulas").json))
        names.push_back(formula["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "B"}));
}

TEST(ImportPrizeFormula, imports_at_the_same_time_are_all_kept) {
    Fixture f;
    constexpr int kImports = 8;
    for (int i = 0; i < kImports; ++i) {
        // The names differ, or the imports would replace one another. The amount i starts at 0,
        // which is a valid amount.
        std::string name = "สูตร " + std::to_string(i);
        write_xlsx_fixture(f.path(name + ".xlsx"), {{"S", formula_sheet(name, {{txt("x"), {}, {}, {}, num(i)}})}});
    }
    std::vector<std::thread> threads;
    // Sized in advance so that each thread writes its own element and the vector does not move.
    std::vector<Reply> replies(kImports);
    for (int i = 0; i < kImports; ++i)
        threads.emplace_back([&, i] { replies[i] = f.import(f.path("สูตร " + std::to_string(i) + ".xlsx")); });
    for (auto& t : threads) t.join();
    for (const auto& r : replies) EXPECT_TRUE(r.ok) << r.json;
    // If the load and save of two imports overlapped, one formula could be overwritten and the
    // count would fall below eight.
    EXPECT_EQ(json::parse(invoke(f.host, "list_prize_formulas").json).size(), std::size_t{kImports});
}

}  // namespace
}  // namespace tallyrook
