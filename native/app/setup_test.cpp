#include "app/setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "model/file_io.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A file under a temporary name that a running copy of the program holds as it writes it.
class HeldByAnotherCopy {
  public:
    explicit HeldByAnotherCopy(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
        EXPECT_TRUE(hold_while_written(fd_.get()));
    }

  private:
    UniqueFd fd_;
};

TEST(StartUp, removes_the_temporary_files_that_killed_runs_left_and_nothing_else) {
    testing::TempDir data;
    const fs::path tournaments = data.path() / "tournaments";
    fs::create_directories(tournaments);
    const std::string uuid = "0b5e1f0c-8f5e-4a57-9d6e-6c2f0e3b9a41";
    const std::string held_uuid = "5c1e7a3d-2b4f-4e8a-9c6d-0f1e2a3b4c5d";
    // What killed runs left: files under the program's temporary names, and staging files with
    // what comes with them, none of them held.
    const std::set<std::string> left_in_data = {".tallyrook-0123456789abcdef.tmp", ".tallyrook-fedcba9876543210.tmp"};
    const std::set<std::string> left_in_tournaments = {
        ".tallyrook-00112233445566ff.tmp",
        ".restore-" + uuid + ".tmp",
        ".restore-" + uuid + ".tmp-journal",
        ".restore-" + uuid + ".before-0.6.0.db.bak",
        ".create-" + uuid + ".tmp",
        ".create-" + uuid + ".tmp-journal",
        // a journal whose staging file is gone
        ".create-" + held_uuid.substr(0, 35) + "0.tmp-journal",
    };
    // What stays: what another copy of the program writes meanwhile (held), the names of older
    // versions, which cannot be told from another copy's, and everything that is not named as
    // the program names its temporary files.
    const std::set<std::string> held_in_data = {".tallyrook-aaaaaaaaaaaaaaaa.tmp"};
    const std::set<std::string> held_in_tournaments = {".tallyrook-bbbbbbbbbbbbbbbb.tmp",
                                                       ".restore-" + held_uuid + ".tmp"};
    const std::set<std::string> kept_in_data = {"config.json",
                                                "config.json.tmp-12345678901234567890",
                                                "prize-formulas.json.tmp-42",
                                                "tallyrook.before-0.6.0.db.bak.tmp-7",
                                                ".tallyrook-0123456789abcdef.tmp.keep",
                                                ".tallyrook-0123456789ABCDEF.tmp",
                                                "tournaments",
                                                "tallyrook.before-0.6.0.db.bak"};
    const std::set<std::string> kept_in_tournaments = {
        "x.db",
        "x.db-journal",
        "x.before-0.6.0.db.bak",
        "x.before-0.6.0.db.bak.tmp-123456789",
        ".restore-" + held_uuid + ".tmp-journal",
        ".restore-" + held_uuid + ".before-0.6.0.db.bak",
        ".restore-not-a-uuid.tmp",
        ".restore-" + uuid + ".tmp.keep",
        ".restore-" + uuid.substr(1) + ".tmp",
        "restore-" + uuid + ".tmp",
        ".create-" + uuid + ".db",
    };
    for (const auto& name : left_in_data) std::ofstream(data.path() / name) << "x";
    for (const auto& name : kept_in_data)
        if (name != "tournaments") std::ofstream(data.path() / name) << "x";
    for (const auto& name : left_in_tournaments) std::ofstream(tournaments / name) << "x";
    for (const auto& name : kept_in_tournaments) std::ofstream(tournaments / name) << "x";
    std::vector<std::unique_ptr<HeldByAnotherCopy>> held;
    for (const auto& name : held_in_data) held.push_back(std::make_unique<HeldByAnotherCopy>(data.path() / name));
    for (const auto& name : held_in_tournaments)
        held.push_back(std::make_unique<HeldByAnotherCopy>(tournaments / name));
    // Empty ones too: a run killed before it wrote a byte left them.
    std::ofstream(data.path() / ".tallyrook-cccccccccccccccc.tmp");
    std::ofstream(tournaments / (".restore-1" + uuid.substr(1) + ".tmp"));

    testing::SetUpHost program(data.path());
    std::set<std::string> stays_in_data = kept_in_data;
    stays_in_data.insert(held_in_data.begin(), held_in_data.end());
    std::set<std::string> stays_in_tournaments = kept_in_tournaments;
    stays_in_tournaments.insert(held_in_tournaments.begin(), held_in_tournaments.end());
    EXPECT_EQ(names_in(data.path()), stays_in_data);
    EXPECT_EQ(names_in(tournaments), stays_in_tournaments);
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
