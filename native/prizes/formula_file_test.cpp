/*
 * Runs the list and delete commands against a formula file in a temporary data folder and compares
 * both the reply and the bytes left on disk. The tests share a fixture that places the program,
 * writes or reads the file directly and tells a replaced file from an untouched one by its inode.
 * Small builders make the stored JSON, so a case can differ from the built-in formula in one
 * property. Listing is expected to write just when it drops a legacy formula, while a successful
 * delete writes even if nothing matched.
 */
#include "prizes/formula_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakeHost;
using testing::TempDir;

// A program in a temporary folder, its data directory the "data" folder beside it.
struct Fixture {
    TempDir tmp;
    FakeHost host;
    // Initialised from the two members above it, so it must stay declared after them.
    fs::path file;

    Fixture() : file(testing::place_program(host, tmp.path()) / "prize-formulas.json") {}
    void write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A replacement through rename gets a new inode.
    ino_t inode() const {
        struct stat st {};
        // Zero stands for a missing file, so a file created since then also counts as changed.
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    Reply list() { return testing::invoke(host, "list_prize_formulas"); }
    Reply remove(const std::string& name) { return testing::invoke(host, "delete_prize_formula", {{"name", name}}); }
};

// A null sex pointer or an empty percent is stored as JSON null, with the key still present.
json prize(const char* sex, std::optional<double> percent = 10) {
    return {{"name", "p"},
            {"rank", 1},
            {"sex", sex ? json(sex) : json()},
            {"percent", percent ? json(*percent) : json()},
            {"amount", nullptr},
            {"source", "budget"}};
}

json formula(const std::string& name, int prizes, const char* sex = "each") {
    json list = json::array();
    for (int i = 0; i < prizes; ++i) list.push_back(prize(sex));
    return {{"name", name}, {"prizes", list}};
}

json legacy() { return formula("Top 10 (ลดหลั่น)", 10); }

TEST(PrizeFormulaFile, absent_file_lists_empty_and_stays_absent) {
    Fixture f;
    auto reply = f.list();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "[]");
    EXPECT_FALSE(fs::exists(f.file));

    reply = f.remove("anything");
    EXPECT_EQ(reply.json, "null");
    EXPECT_EQ(f.read(), "[]");
}

TEST(PrizeFormulaFile, legacy_built_in_formulas_are_dropped_and_the_file_rewritten) {
    Fixture f;
    // Each near miss breaks one condition of the legacy test: nine prizes, eleven prizes, a
    // lower-case t, and further down one prize for "male" and one with no sex.
    json near_misses =
        json::array({formula("Top 10 (ลดหลั่น)", 9), formula("Top 10 (ลดหลั่น)", 11), formula("top 10 (ลดหลั่น)", 10)});
    json one_male = legacy(), one_null = legacy();
    one_male["prizes"][3]["sex"] = "male";
    one_null["prizes"][9]["sex"] = nullptr;
    near_misses.push_back(one_male);
    near_misses.push_back(one_null);

    struct Case {
        const char* what;
        json stored;
        json listed;
        bool rewritten;
    };
    const Case cases[] = {
        {"nothing stored", json::array(), json::array(), false},
        {"A, legacy, B", {formula("A", 1), legacy(), formula("B", 2)}, {formula("A", 1), formula("B", 2)}, true},
        {"two legacy", {legacy(), formula("A", 1), legacy()}, {formula("A", 1)}, true},
        {"near misses stay", near_misses, near_misses, false},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so the inode compared is that of the file written here.
        Fixture f;
        f.write(c.stored.dump());
        ino_t before = f.inode();
        auto reply = f.list();
        ASSERT_TRUE(reply.ok) << c.what << ": " << reply.json;
        EXPECT_EQ(json::parse(reply.json), c.listed) << c.what;
        EXPECT_EQ(f.inode() != before, c.rewritten) << c.what;
        if (c.rewritten) {
            EXPECT_EQ(json::parse(f.read()), c.listed) << c.what;
        }
    }
}

TEST(PrizeFormulaFile, written_two_spaces_deep_with_every_key) {
    Fixture f;
    json stored = {{{"name", "สูตร"},
                    {"prizes",
                     {{{"name", "ชนะเลิศ"}, {"rank", 1}, {"sex", "each"}, {"percent", 35}, {"source", "budget"}},
                      {{"name", "น้ำใจ"}, {"amount", 200}, {"source", "reserve"}}}}},
                   {{"name", "ว่าง"}, {"prizes", json::array()}}};
    f.write(stored.dump());
    // Deleting a name that is not stored forces a rewrite; listing would leave this file alone.
    // Absent keys come back as null and the percent 35 as 35.0, while the amount stays the integer
    // 200.
    EXPECT_EQ(f.remove("none").json, "null");
    EXPECT_EQ(f.read(), R"([
  {
    "name": "สูตร",
    "prizes": [
      {
        "name": "ชนะเลิศ",
        "rank": 1,
        "sex": "each",
        "percent": 35.0,
        "amount": null,
        "source": "budget"
      },
      {
        "name": "น้ำใจ",
        "rank": null,
        "sex": null,
        "percent": null,
        "amount": 200,
        "source": "reserve"
      }
    ]
  },
  {
    "name": "ว่าง",
    "prizes": []
  }
])");
}

TEST(PrizeFormulaFile, delete_removes_every_exact_match_only) {
    Fixture f;
    f.write(json::array({formula("A", 1), formula("B", 1), formula("A", 2)}).dump());
    for (const char* other : {"a", "A ", " A"}) {
        // Taken again on each pass, since the delete before it already put a new file in place.
        ino_t before = f.inode();
        EXPECT_EQ(f.remove(other).json, "null");
        EXPECT_NE(f.inode(), before) << "rewritten even when nothing matched";
        EXPECT_EQ(json::parse(f.read()).size(), 3u) << other;
    }
    EXPECT_EQ(f.remove("A").json, "null");
    EXPECT_EQ(json::parse(f.list().json), json::array({formula("B", 1)}));
}

TEST(PrizeFormulaFile, an_unreadable_file_fails_every_command_and_keeps_its_bytes) {
    const std::string frame_start = "อ่านไฟล์ prize-formulas.json ไม่ได้ (";
    const std::string frame_end = ") — ลบไฟล์นี้แล้วนำเข้าสูตรใหม่";
    std::string whole = json::array({formula("A", 1), formula("B", 1)}).dump();
    // Four ways to be unreadable: cut off halfway, a byte order mark in front, a formula without
    // its prizes key, and a stray character after complete JSON.
    for (const std::string& bytes :
         {whole.substr(0, whole.size() / 2), "\xEF\xBB\xBF" + whole, std::string(R"([{"name": "A"}])"), whole + "x"}) {
        Fixture f;
        f.write(bytes);
        // Both commands run before the first check, so the bytes compared below have been through
        // a list and a delete.
        for (const Reply& reply : {f.list(), f.remove("A")}) {
            ASSERT_FALSE(reply.ok);
            std::string text = json::parse(reply.json).get<std::string>();
            EXPECT_TRUE(text.starts_with(frame_start) && text.ends_with(frame_end)) << text;
        }
        EXPECT_EQ(f.read(), bytes);
    }
}

}  // namespace
}  // namespace tallyrook
