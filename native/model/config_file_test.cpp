/*
 * Runs the two configuration commands by name against real files in a temporary folder and
 * compares exact reply texts and file bytes. Each test starts from its own Fixture, writes a
 * config.json or leaves it missing, invokes a command and then looks at what is on disk. The inode
 * tells a replaced file from one left alone, even when the bytes would be equal. Expected values
 * are mostly built from AppConfig{} with a few changes, so a new default flows into them without
 * edits here.
 */
#include "model/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "model/records.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using testing::FakeHost;
using testing::TempDir;

// Ends the message get_app_config gives for an unreadable file. save_age_divisions closes its own
// message with a plain bracket, so its cases do not use this.
const std::string long_frame_end = ") — แก้ไฟล์ให้ถูกต้อง หรือลบทิ้งแล้วเปิดแอปใหม่เพื่อสร้างค่าเริ่มต้น";

// A program in a temporary folder, so its data directory is the "data" folder beside it.
struct Fixture {
    TempDir tmp;
    FakeHost host;
    fs::path data;
    fs::path config;

    // Creates only the program's folder. The data folder and config.json stay missing until
    // write() or a command makes them, so a test that skips write() covers the first start.
    Fixture() {
        fs::create_directories(tmp.path() / "bin");
        host.exe = tmp.path() / "bin" / "tallyrook";
        host.per_user = tmp.path() / "user";
        data = tmp.path() / "bin" / "data";
        config = data / "config.json";
    }

    void write(const std::string& text) const {
        fs::create_directories(data);
        std::ofstream(config, std::ios::binary) << text;
    }
    // A file that cannot be opened also reads as empty text, so an empty result alone does not
    // prove that the file exists.
    std::string read() const {
        std::ifstream in(config, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The file's identity: a replacement through rename gets a new inode.
    ino_t inode() const {
        // Answers 0 when the file is missing, so creating it also counts as a change. The old and
        // the new file exist side by side until the rename, which is why their inodes differ.
        struct stat st {};
        return ::stat(config.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

// The record form of the built-in configuration with one change applied.
std::string record_form(const std::function<void(ordered_json&)>& change = {}) {
    // An ordered value keeps the record's key order: a change to an existing key stays in place
    // and a new key goes to the end. Two-space dumping gives the layout that
    // write_app_config_pretty produces.
    ordered_json j = AppConfig{};
    if (change) change(j);
    return j.dump(2);
}

std::string defaults_reply() { return app_config_to_json(AppConfig{}); }

// The JSON text is appended as it is, so an error message shows up inside quotes, as in err "...".
std::string reply_text(const Reply& r) { return (r.ok ? "ok " : "err ") + r.json; }

// Every case states the file, the full reply and whether the file gets replaced. The letters a to
// f in the names are the steps of migrate_app_config, tested both where they apply and where a
// close value must be left alone.
TEST(GetAppConfig, migrations_faults_and_when_the_file_is_rewritten) {
    // Starts from the defaults, so a case lists only the members that differ and still checks all
    // the others.
    auto with = [](const std::function<void(AppConfig&)>& change) {
        AppConfig c;
        change(c);
        return "ok " + app_config_to_json(c);
    };
    // The inner lambda captures the list by value because it outlives the call that received it.
    auto modes = [](const json& list) { return [list](ordered_json& j) { j["registrationModes"] = list; }; };
    const std::string bonus = "โบนัส Top 5";
    struct Case {
        std::string name;
        std::string file;
        std::string reply;
        bool rewritten;
    };
    const Case cases[] = {
        {"empty object", "{}", "ok " + defaults_reply(), true},
        {"complete file with an unknown key", record_form([](auto& j) { j["zzz"] = 1; }), "ok " + defaults_reply(),
         false},
        {"a key missing", record_form([](auto& j) {
             // Once a key is missing, the file is rewritten from the record, and the unknown zzz
             // is lost with it. In the case above nothing is missing, so the file and its zzz
             // stay.
             j.erase("gateInOnePrize");
             j["zzz"] = 1;
         }),
         "ok " + defaults_reply(), true},
        {"array form", "[15]", with([](auto& c) { c.gates = 15; }), false},
        {"array form with a migration", "[12,4,10,[],[],[],\"" + bonus + "\"]", with([](auto& c) {
             c.handicap_ranges = {};
             c.default_buckets = {};
             c.match_types = {};
         }),
         true},
        {"a: old bonus label, b: old bucket label", record_form([&](auto& j) {
             // Two steps apply at once. Only labels change: bucket x is untouched and the renamed
             // bucket keeps its 7.5.
             j["awardsBonusBucketLabel"] = bonus;
             j["defaultBuckets"] =
                 json::parse(R"([{"label":"x","percentage":5},{"label":"โบนัส Top 5","percentage":7.5}])");
         }),
         with([](auto& c) {
             c.default_buckets = {{"x", 5}, {"รางวัล", 7.5}};
         }),
         true},
        {"a, b: near misses", record_form([&](auto& j) {
             // The old label must match exactly; a trailing space or an extra character makes it
             // the user's own label.
             j["awardsBonusBucketLabel"] = bonus + " ";
             j["defaultBuckets"] = json::array({{{"label", bonus + "!"}, {"percentage", 1}}});
         }),
         with([&](auto& c) {
             c.awards_bonus_bucket_label = bonus + " ";
             c.default_buckets = {{bonus + "!", 1}};
         }),
         false},
        {"c: old divisions", record_form([](auto& j) {
             // The step compares keys alone, so the labels a to d do not protect this list, and
             // the defaults replace it whole.
             j["ageDivisions"] =
                 json::parse(R"([["u54","a",null,54],["o55","b",55,null],["u64","c",null,64],["o65","d",65,null]])");
         }),
         "ok " + defaults_reply(), true},
        {"c: other order", record_form([](auto& j) {
             // Keys are compared position by position, so the same four in another order do not
             // count as the old list.
             j["ageDivisions"] =
                 json::parse(R"([["o55","b",55,null],["u54","a",null,54],["u64","c",null,64],["o65","d",65,null]])");
         }),
         with([](auto& c) {
             c.age_divisions = {{"o55", "b", 55, {}}, {"u54", "a", {}, 54}, {"u64", "c", {}, 64}, {"o65", "d", 65, {}}};
         }),
         false},
        {"c: three of them", record_form([](auto& j) {
             // The sizes are compared first, so a list that is only the beginning of the old one
             // stays.
             j["ageDivisions"] = json::parse(R"([["u54","a",null,54],["o55","b",55,null],["u64","c",null,64]])");
         }),
         with([](auto& c) {
             c.age_divisions = {{"u54", "a", {}, 54}, {"o55", "b", 55, {}}, {"u64", "c", {}, 64}};
         }),
         false},
        {"d: five old percents with top 5", record_form([](auto& j) {
             // The old split brings its place count along: a top N of 5 becomes 10 to fit the ten
             // new percentages.
             j["awardsRankPercents"] = {35, 26, 17, 12, 10};
             j["awardsTopN"] = 5;
         }),
         "ok " + defaults_reply(), true},
        {"d: five old percents with top 7", record_form([](auto& j) {
             // Only a top N of exactly 5 moves with the split; 7 survives while the percentages
             // are still replaced.
             j["awardsRankPercents"] = {35, 26, 17, 12, 10};
             j["awardsTopN"] = 7;
         }),
         with([](auto& c) { c.awards_top_n = 7; }), true},
        {"d: six values", record_form([](auto& j) {
             // Vector equality includes the length, so a sixth value, even 0, keeps both the list
             // and the top N of 5.
             j["awardsRankPercents"] = {35, 26, 17, 12, 10, 0};
             j["awardsTopN"] = 5;
         }),
         with([](auto& c) {
             c.awards_rank_percents = {35, 26, 17, 12, 10, 0};
             c.awards_top_n = 5;
         }),
         false},
        {"e: modes without scoring keys",
         record_form(modes(json::parse(R"([["a","a",4,6],["b","b",1,3],["c","c",5,8],["d","d",2,2],["e","e",1,1]])"))),
         with([](auto& c) {
             // Expected results by member range: 4 to 6 counts 4, 1 to 3 counts 1, 5 to 8 is
             // capped at 4, and 2 to 2 shares a card. The one-member mode has no scoring kind to
             // derive.
             c.registration_modes = {{"a", "a", 4, 6, {}, 4},
                                     {"b", "b", 1, 3, {}, 1},
                                     {"c", "c", 5, 8, {}, 4},
                                     {"d", "d", 2, 2, true, {}},
                                     {"e", "e", 1, 1, {}, {}}};
         }),
         true},
        {"e: modes left alone", record_form(modes(json::parse(R"([["a","a",4,6,false],["e","e",1,1]])"))),
         with([](auto& c) {
             // A stored false is a present value, so the mode counts as settled. A one-member mode
             // without scoring keys must not count as a change, or the file would be rewritten on
             // every read.
             c.registration_modes = {{"a", "a", 4, 6, false, {}}, {"e", "e", 1, 1, {}, {}}};
         }),
         false},
        {"f: 3 and 4", record_form([](auto& j) { j["groupMaxSize"] = 4; }), "ok " + defaults_reply(), true},
        {"f: 2 and 4", record_form([](auto& j) {
             // Both sizes have to match the old pair; a maximum of 4 with another minimum is kept.
             j["groupMinSize"] = 2;
             j["groupMaxSize"] = 4;
         }),
         with([](auto& c) {
             c.group_min_size = 2;
             c.group_max_size = 4;
         }),
         false},
        // Faults: the file stays as it is.
        {"byte-order mark", "\xEF\xBB\xBF{}",
         "err \"อ่านไฟล์ config.json ไม่ได้ (expected value at line 1 column 1" + long_frame_end + "\"", false},
        {"empty file", "",
         "err \"อ่านไฟล์ config.json ไม่ได้ (EOF while parsing a value at line 1 column 0" + long_frame_end + "\"", false},
        {"duplicate key", "{\n  \"gates\": 12,\n  \"gates\": 12\n}",
         "err \"อ่านไฟล์ config.json ไม่ได้ (duplicate field `gates` at line 3 column 9" + long_frame_end + "\"", false},
        {"null value", R"({"gatePar":null})",
         "err \"อ่านไฟล์ config.json ไม่ได้ (invalid type: null, expected i64 at line 1 column 15" + long_frame_end + "\"",
         false},
        {"whole number written 12.0", R"({"gates":12.0})",
         "err \"อ่านไฟล์ config.json ไม่ได้ (invalid type: floating point `12.0`, expected i64 at line 1 column 13" +
             long_frame_end + "\"",
         false},
        {"wrong array length", R"({"handicapRanges":[[1,3]]})",
         "err \"อ่านไฟล์ config.json ไม่ได้ (invalid length 2, expected struct HandicapRange with 3 elements at line "
         "1 column 23" +
             long_frame_end + "\"",
         false},
        {"syntax fault", "{\"gates\": 12,,}",
         "err \"อ่านไฟล์ config.json ไม่ได้ (key must be a string at line 1 column 14" + long_frame_end + "\"", false},
        {"not UTF-8", "{\"matchTypes\":[\"\xff\"]}", "err \"stream did not contain valid UTF-8\"", false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.write(c.file);
        // Taken after write(), so a difference later can only come from the command.
        ino_t before = f.inode();
        EXPECT_EQ(reply_text(testing::invoke(f.host, "get_app_config")), c.reply) << c.name;
        EXPECT_EQ(f.inode() != before, c.rewritten) << c.name;
        if (c.rewritten) {
            // Skips the three characters of "ok " and reads the reply back, which ties the
            // rewritten file to the very record that was answered.
            AppConfig expected = *read_app_config(c.reply.substr(3));
            EXPECT_EQ(f.read(), write_app_config_pretty(expected)) << c.name;
        } else {
            // Compares bytes, so the original layout, unknown keys and even broken text must
            // survive.
            EXPECT_EQ(f.read(), c.file) << c.name;
        }
    }
}

// The first call creates the file and the second must find nothing to migrate or complete, which
// the unchanged inode shows.
TEST(GetAppConfig, creates_a_missing_file_once) {
    Fixture f;
    EXPECT_EQ(reply_text(testing::invoke(f.host, "get_app_config")), "ok " + defaults_reply());
    EXPECT_EQ(f.read(), write_app_config_pretty(AppConfig{}));
    EXPECT_EQ(f.read(), record_form());
    ino_t created = f.inode();
    EXPECT_EQ(reply_text(testing::invoke(f.host, "get_app_config")), "ok " + defaults_reply());
    EXPECT_EQ(f.inode(), created);
    EXPECT_EQ(std::distance(fs::directory_iterator(f.data), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(GetAppConfig, metadata_failure_other_than_not_found_keeps_the_file) {
    Fixture f;
    fs::create_directories(f.data);
    // Following a link to itself fails with an error other than "not found". Were that taken for a
    // missing file, the command would replace the link with defaults.
    fs::create_symlink("config.json", f.config);  // a loop: the metadata cannot be read
    EXPECT_EQ(reply_text(testing::invoke(f.host, "get_app_config")),
              "err \"Too many levels of symbolic links (os error 40)\"");
    EXPECT_TRUE(fs::is_symlink(f.config));
    // An empty list passes every division check, so this call gets as far as the file.
    EXPECT_EQ(reply_text(testing::invoke(f.host, "save_age_divisions", {{"divisions", json::array()}})),
              "err \"Too many levels of symbolic links (os error 40)\"");
    EXPECT_TRUE(fs::is_symlink(f.config));

    // A directory in place of the file passes the existence check, so the failure now comes from
    // reading it.
    fs::remove(f.config);
    fs::create_directory(f.config);
    EXPECT_EQ(reply_text(testing::invoke(f.host, "get_app_config")), "err \"Is a directory (os error 21)\"");
}

// While it lives, no file of this process may grow past zero bytes, the superuser's included, as
// on a full disk: a write fails ("File too large") instead of raising SIGXFSZ.
class NoRoomForBytes {
  public:
    // The limit and the signal handling belong to the whole process, so other threads are affected
    // too while the object lives.
    NoRoomForBytes() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process. Ignoring it before the limit drops makes an
        // oversized write return an error.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers only the soft limit. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        rlimit none{0, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomForBytes() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Restored after the limit, so no write meets the zero limit with the default action back
        // in force.
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST(GetAppConfig, file_needing_a_migration_that_cannot_be_rewritten_is_answered_and_left_alone) {
    Fixture f;
    // Group sizes 3 and 4 trigger the last migration, so a rewrite is attempted; its result, 5,
    // makes the reply equal the defaults.
    std::string file = record_form([](auto& j) { j["groupMaxSize"] = 4; });
    // Must come before the limit, or this starting file could not be filled either.
    f.write(file);
    {
        NoRoomForBytes full;
        EXPECT_EQ(reply_text(testing::invoke(f.host, "get_app_config")), "ok " + defaults_reply());
    }
    EXPECT_EQ(f.read(), file);
    // A failed replacement must also clean up after itself: config.json is the only entry allowed
    // in the folder.
    for (const auto& entry : fs::directory_iterator(f.data))
        EXPECT_EQ(entry.path().filename(), "config.json") << "left over";
}

TEST(GetAppConfig, windows_starting_together_never_see_a_torn_file) {
    Fixture f;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element without a lock and the vector
    // never reallocates.
    std::vector<std::string> replies(8);
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t i = 0; i < replies.size(); ++i)
        threads.emplace_back([&, i] { replies[i] = reply_text(testing::invoke(f.host, "get_app_config")); });
    // All threads must finish before their replies are read.
    for (auto& t : threads) t.join();
    // Whichever thread takes the lock first creates the file and the others read it, so the
    // replies are equal in any order.
    for (const auto& r : replies) EXPECT_EQ(r, "ok " + defaults_reply());
    EXPECT_EQ(f.read(), record_form());
}

TEST(SaveAgeDivisions, checks_in_order_and_leaves_the_file_alone_on_failure) {
    struct Case {
        json divisions;
        std::string reply;
    };
    // Ends inside the quoted message; each case adds the offending key as received, spaces
    // included, and the closing quote.
    const std::string key_message = "err \"รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: ";
    // The order of checks shows where an entry breaks two rules: a:b also has an empty label, yet
    // the key is reported. The last two cases fail earlier, while the argument is being read, so
    // their messages name the argument and the command.
    const Case cases[] = {
        {json::parse(R"([{"key":"  ","label":"x","minAge":1}])"), key_message + "  \""},
        {json::parse(R"([{"key":"a@b","label":"x","minAge":1}])"), key_message + "a@b\""},
        {json::parse(R"([{"key":"a:b","label":"","minAge":1}])"), key_message + "a:b\""},
        {json::parse(R"([{"key":"a","label":"x","minAge":1},{"key":"a","label":"y","maxAge":2}])"),
         key_message + "a\""},
        {json::parse(R"([{"key":"a","label":" \u3000 ","minAge":1}])"), "err \"รุ่นอายุต้องมีชื่อ\""},
        {json::parse(R"([{"key":"a","label":" L ","minAge":null}])"), "err \" L : ต้องมีอายุต่ำสุดหรือสูงสุด\""},
        {json::parse(R"([{"key":"a","label":"L","minAge":-1}])"), "err \"L: อายุต้องอยู่ระหว่าง 0-150 ปี\""},
        {json::parse(R"([{"key":"a","label":"L","maxAge":151}])"), "err \"L: อายุต้องอยู่ระหว่าง 0-150 ปี\""},
        {json::parse(R"([{"key":"a","label":"L","minAge":60,"maxAge":59}])"), "err \"L: อายุต่ำสุดมากกว่าอายุสูงสุด\""},
        {json::parse(R"([{"key":"a","label":"L","minAge":60.0}])"),
         "err \"invalid args `divisions` for command `save_age_divisions`: invalid type: floating point `60.0`, "
         "expected i64\""},
        {json::parse(R"([["a","L",1]])"),
         "err \"invalid args `divisions` for command `save_age_divisions`: invalid length 3, expected struct "
         "AgeDivision with 4 elements\""},
    };
    for (const auto& c : cases) {
        // Run with and without a file, since a rejected list must neither change an existing file
        // nor create a new one.
        for (bool with_file : {false, true}) {
            Fixture f;
            // Lacks most keys. get_app_config would complete such a file, so finding it unchanged
            // also shows that a failed save does not.
            if (with_file) f.write("{\"gates\": 12}");
            EXPECT_EQ(reply_text(testing::invoke(f.host, "save_age_divisions", {{"divisions", c.divisions}})), c.reply)
                << c.divisions.dump();
            if (with_file)
                EXPECT_EQ(f.read(), "{\"gates\": 12}");
            else
                EXPECT_FALSE(fs::exists(f.config));
        }
    }
}

TEST(SaveAgeDivisions, writes_the_generic_form_and_answers_the_list) {
    struct Case {
        std::string name;
        std::optional<std::string> file;
        json divisions;
        std::string reply;
        std::optional<std::string> written;  // none: the file is left as it was
    };
    // Mixes object and array form and sits on the edges of the checks: ages 0 and 150 are allowed,
    // and " u54" differs from "u54" because duplicates are compared untrimmed.
    const json two = json::parse(R"([{"key":"u54","label":"A","maxAge":54},[" u54","B",0,150]])");
    // The reply keeps record order, minAge before maxAge, and shows an absent bound as null.
    const std::string two_reply =
        R"(ok [{"key":"u54","label":"A","minAge":null,"maxAge":54},{"key":" u54","label":"B","minAge":0,"maxAge":150}])";
    // The same list as stored: keys sorted, so maxAge comes before minAge, and indented one level
    // deeper as a member of the document.
    const std::string two_written =
        "[\n    {\n      \"key\": \"u54\",\n      \"label\": \"A\",\n      \"maxAge\": 54,\n      \"minAge\": null\n"
        "    },\n    {\n      \"key\": \" u54\",\n      \"label\": \"B\",\n      \"maxAge\": 150,\n      \"minAge\": "
        "0\n"
        "    }\n  ]";
    // Saving parses the file generically and never reads it as an AppConfig, so the text in gates
    // and the number in ageDivisions are no obstacle. Rewriting normalizes the notation, 1e2 to
    // 100.0 and -0 to 0, and keeps 1.0 a floating-point number.
    const Case cases[] = {
        {"extra keys kept, keys sorted at every depth, numbers keep their kind",
         R"({"z":{"b":1,"a":[{"d":1.0,"c":1e2}]},"gates":"not a number","ageDivisions":7,"b":-0})", two, two_reply,
         "{\n  \"ageDivisions\": " + two_written +
             ",\n  \"b\": 0,\n  \"gates\": \"not a number\",\n  \"z\": {\n    \"a\": [\n      {\n        \"c\": "
             "100.0,\n        \"d\": 1.0\n      }\n    ],\n    \"b\": 1\n  }\n}"},
        {"empty list", R"({"ageDivisions":[{"key":"x"}]})", json::array(), "ok []", "{\n  \"ageDivisions\": []\n}"},
        {"array file", "[]", two, "err \"config.json ต้องเป็น object\"", std::nullopt},
        {"syntax fault", "{\"a\":}", two, "err \"อ่านไฟล์ config.json ไม่ได้ (expected value at line 1 column 6)\"",
         std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF{}", two,
         "err \"อ่านไฟล์ config.json ไม่ได้ (expected value at line 1 column 1)\"", std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f;
        if (c.file) f.write(*c.file);
        EXPECT_EQ(reply_text(testing::invoke(f.host, "save_age_divisions", {{"divisions", c.divisions}})), c.reply)
            << c.name;
        // With no expected text given, the original file text is what must still be there.
        EXPECT_EQ(f.read(), c.written.value_or(c.file.value_or(""))) << c.name;
    }
}

TEST(SaveAgeDivisions, without_a_file_writes_every_default_key_in_byte_order) {
    Fixture f;
    json divisions = json::parse(R"([{"key":"k","label":"L","minAge":3}])");
    EXPECT_EQ(reply_text(testing::invoke(f.host, "save_age_divisions", {{"divisions", divisions}})),
              R"(ok [{"key":"k","label":"L","minAge":3,"maxAge":null}])");
    // A plain json value sorts its keys, which gives the byte order this command writes, unlike
    // the record order of a file created by get_app_config.
    json expected = app_config_to_value(AppConfig{});
    // maxAge is spelled out as null because the division writer emits both bounds even when one is
    // absent.
    expected["ageDivisions"] = json::parse(R"([{"key":"k","label":"L","minAge":3,"maxAge":null}])");
    EXPECT_EQ(f.read(), expected.dump(2));
    EXPECT_TRUE(
        f.read().starts_with("{\n  \"ageDivisions\": [\n    {\n      \"key\": \"k\",\n      \"label\": \"L\",\n"
                             "      \"maxAge\": null,\n      \"minAge\": 3\n    }\n  ],\n  "
                             "\"awardsBonusBucketLabel\": "));
    // The next read completes nothing: every key is there.
    ino_t before = f.inode();
    // A single division with key k is not the old list either, so no migration applies and the
    // inode stays.
    auto reply = testing::invoke(f.host, "get_app_config");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(f.inode(), before);
}

// The page keeps its own copy of the built-in configuration; this file is what the native side
// answers on a fresh data directory, and the page's tests compare their copy with it.
TEST(GetAppConfig, built_in_defaults_match_the_committed_fixture) {
    // An absolute path from the build: a compiler cache may hand the compiler relative paths, and
    // the tests run in another folder than the compiler did.
    fs::path fixture = TALLYROOK_DEFAULTS_FIXTURE;
    std::ifstream in(fixture, std::ios::binary);
    // Stops here when the fixture cannot be opened; the comparison below would only report a
    // confusing difference against empty text.
    ASSERT_TRUE(in) << fixture;
    std::stringstream text;
    text << in.rdbuf();
    Fixture f;
    auto reply = testing::invoke(f.host, "get_app_config");
    ASSERT_TRUE(reply.ok);
    // Parsing into an ordered value keeps the reply's key order, so the fixture must match in
    // order as well as in values. It ends with one newline, which dump() does not add.
    EXPECT_EQ(ordered_json::parse(reply.json).dump(2) + "\n", text.str());
}

}  // namespace
}  // namespace tallyrook
