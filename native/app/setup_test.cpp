#include "app/setup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <set>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(StartUp, removes_the_temporary_files_a_killed_run_left_and_nothing_else) {
    testing::TempDir data;
    fs::create_directories(data.path() / "tournaments");
    const std::string uuid = "0b5e1f0c-8f5e-4a57-9d6e-6c2f0e3b9a41";
    const std::set<std::string> ours_in_data = {"config.json.tmp-12345678901234567890", "prize-formulas.json.tmp-42",
                                                "tallyrook.before-0.6.0.db.bak.tmp-7"};
    const std::set<std::string> ours_in_tournaments = {
        ".restore-" + uuid + ".tmp",
        ".restore-" + uuid + ".tmp-journal",
        ".restore-" + uuid + ".before-0.6.0.db.bak",
        ".restore-" + uuid + ".before-0.6.0.db.bak.tmp-31",
        ".create-" + uuid + ".tmp",
        ".create-" + uuid + ".tmp-journal",
        // pre-0.6.0 copies cut short
        "x.before-0.6.0.db.bak.tmp-123456789",
        uuid + ".before-0.6.0.db.bak.tmp-0",
    };
    const std::set<std::string> kept_in_data = {"config.json",
                                                "config.json.tmp-",
                                                "config.json.tmp-12a",
                                                "notes.json.tmp-1",
                                                "tournaments",
                                                "tallyrook.before-0.6.0.db.bak",
                                                "other.before-0.6.0.db.bak.tmp-1"};
    const std::set<std::string> kept_in_tournaments = {
        "x.db",
        "x.db-journal",
        "x.before-0.6.0.db.bak",
        "x.before-0.6.0.db.bak.tmp-",
        "x.before-0.6.0.db.bak.tmp-12x",
        "x.before-0.6.0.db.bak.tmp-1.db",
        ".restore-not-a-uuid.tmp",
        ".restore-" + uuid + ".tmp.keep",
        ".restore-" + uuid.substr(1) + ".tmp",
        "restore-" + uuid + ".tmp",
        ".create-" + uuid + ".db",
    };
    for (const auto& name : ours_in_data) std::ofstream(data.path() / name) << "x";
    for (const auto& name : kept_in_data)
        if (name != "tournaments") std::ofstream(data.path() / name) << "x";
    for (const auto& name : ours_in_tournaments) std::ofstream(data.path() / "tournaments" / name) << "x";
    for (const auto& name : kept_in_tournaments) std::ofstream(data.path() / "tournaments" / name) << "x";

    testing::SetUpHost program(data.path());
    EXPECT_EQ(names_in(data.path()), kept_in_data);
    EXPECT_EQ(names_in(data.path() / "tournaments"), kept_in_tournaments);
}

TEST(StartUp, raises_the_descriptor_limit_to_the_hard_limit) {
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    if (saved.rlim_max == saved.rlim_cur) {
        rlimit lowered = saved;
        lowered.rlim_cur = saved.rlim_max / 2;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    testing::TempDir data;
    testing::SetUpHost program(data.path());
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace tallyrook
