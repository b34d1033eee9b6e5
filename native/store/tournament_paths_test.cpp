#include "store/tournament_paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::TempDir;

TEST(TournamentId, refuses_empty_slashes_and_double_dots) {
    using namespace std::string_literals;
    for (std::string id : {""s, "a/b"s, "a\\b"s, ".."s, "..x"s, "x.."s, "a..b"s, "/"s, "\\"s, "a\0b"s}) {
        auto r = validate_tournament_id(id);
        ASSERT_FALSE(r.ok()) << id;
        EXPECT_EQ(r.error(), "tournament id ไม่ถูกต้อง: " + id);
    }
    for (std::string id : {".", "A b", "ทัวร์", "3f2c.x", "UPPER"}) EXPECT_TRUE(validate_tournament_id(id).ok()) << id;
}

TEST(TournamentPaths, initialize_database_creates_the_tournaments_folder_and_repeats_quietly) {
    TempDir tmp;
    FakeHost host;
    host.per_user = tmp.path() / "a" / "b";
    for (int i = 0; i < 2; ++i) {
        auto r = testing::invoke(host, "initialize_database");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.json, "null");
    }
    EXPECT_TRUE(fs::is_directory(tmp.path() / "a" / "b" / "tournaments"));
    EXPECT_EQ(*tournament_db_path(host, "."), tmp.path() / "a" / "b" / "tournaments" / "..db");
}

TEST(TournamentPaths, a_blocked_tournaments_folder_answers_the_os_text) {
    TempDir tmp;
    FakeHost host;
    host.per_user = tmp.path();
    std::ofstream(tmp.path() / "tournaments") << "not a folder";
    auto r = testing::invoke(host, "initialize_database");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.json.find("(os error "), std::string::npos) << r.json;
}

}  // namespace
}  // namespace tallyrook
