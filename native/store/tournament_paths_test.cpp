/*
 * Checks which ids are accepted as file names, that the tournaments folder is made on demand, and
 * that what the program writes is closed to other users. The folder tests go through the command
 * "initialize_database" or a started program, then look at the real file system under a temporary
 * directory.
 */
#include "store/tournament_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::TempDir;

TEST(TournamentId, refuses_empty_slashes_and_double_dots) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of "a\0b". As a plain C string it would end at the NUL
    // and become "a", which is accepted.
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
    // The second round finds the folder already there and must answer the same null.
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
    // A regular file holding the folder's name makes its creation fail, even for a user with full
    // rights.
    std::ofstream(tmp.path() / "tournaments") << "not a folder";
    auto r = testing::invoke(host, "initialize_database");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.json.find("(os error "), std::string::npos) << r.json;
}

// The athletes' phone numbers, ID-card numbers and medical notes are for the owner of the data
// folder alone, whatever the umask (here the usual 022, which gives 755 and 644).
class PrivateData : public ::testing::Test {
  protected:
    // The umask belongs to the whole process, so the old one is kept and put back for the tests
    // that follow.
    void SetUp() override { umask_ = ::umask(022); }
    void TearDown() override { ::umask(umask_); }

    // The mask covers 07777, so a set-group-ID bit shows up in comparisons as well as the nine
    // access bits.
    static fs::perms perms_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

    TempDir tmp;
    mode_t umask_ = 0;
};

TEST_F(PrivateData, the_data_folder_and_what_the_program_writes_in_it_are_the_owners_alone) {
    for (bool portable : {true, false}) {
        FakeHost host;
        const fs::path root = tmp.path() / (portable ? "portable" : "per-user");
        // Only bin is made here. The program has to make home/.local itself, which lets the
        // per-user round check the mode of a parent folder too.
        fs::create_directories(root / "bin");
        if (portable) host.exe = root / "bin" / "tallyrook";
        // Set in both rounds, so the portable round also shows that the data folder beside the
        // program is chosen over this one.
        host.per_user = root / "home" / ".local" / "share" / "com.tallyrook";
        const fs::path data = portable ? root / "bin" / "data" : *host.per_user;
        ASSERT_TRUE(testing::start_program(host).ok());
        testing::Caller caller(host);
        ASSERT_TRUE(caller.call("get_app_config").ok);
        auto created = caller.call("create_tournament", {{"name", "Cup"}, {"format", "hat"}});
        ASSERT_TRUE(created.ok) << created.json;
        const std::string id = nlohmann::json::parse(created.json)["id"];

        EXPECT_EQ(perms_of(data), fs::perms(0700)) << data;
        EXPECT_EQ(perms_of(data / "tournaments"), fs::perms(0700));
        EXPECT_EQ(perms_of(data / "config.json"), fs::perms(0600));
        EXPECT_EQ(perms_of(data / "tournaments" / (id + ".db")), fs::perms(0600));
        if (!portable) {
            EXPECT_EQ(perms_of(root / "home" / ".local"), fs::perms(0700)) << "made for the data folder";
        }
    }
}

// A data folder that an earlier version made open to all is closed to other users; its files
// are left as they are, out of their reach behind it.
TEST_F(PrivateData, a_data_folder_an_earlier_version_left_open_is_closed_to_other_users) {
    FakeHost host;
    host.per_user = tmp.path() / "data";
    fs::create_directories(*host.per_user / "tournaments");
    fs::permissions(*host.per_user, fs::perms(0755));
    // The leading 2 is the set-group-ID bit. Clearing the group and other bits (077) from 02775
    // leaves 02700, whereas setting a flat 0700 would lose it.
    fs::permissions(*host.per_user / "tournaments", fs::perms(02775));
    std::ofstream(*host.per_user / "tournaments" / "old.db") << "";
    fs::permissions(*host.per_user / "tournaments" / "old.db", fs::perms(0644));

    ASSERT_TRUE(testing::invoke(host, "initialize_database").ok);
    EXPECT_EQ(perms_of(*host.per_user), fs::perms(0700));
    EXPECT_EQ(perms_of(*host.per_user / "tournaments"), fs::perms(02700)) << "only the bits of other users go";
    EXPECT_EQ(perms_of(*host.per_user / "tournaments" / "old.db"), fs::perms(0644));
}

}  // namespace
}  // namespace tallyrook
