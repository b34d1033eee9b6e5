/*
 * Checks which folder resolve_data_dir picks, on real temporary directories with a fake host that
 * supplies the program path and the per-user folder. Each test lays out the disk first, because
 * resolution creates and probes folders as it goes.
 */
#include "model/data_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::TempDir;

TEST(DataDir, portable_folder_beside_the_program_leaves_no_probe) {
    TempDir tmp;
    FakeHost host;
    host.exe = tmp.path() / "bin" / "tallyrook";
    host.per_user = tmp.path() / "user";
    fs::create_directories(tmp.path() / "bin");
    auto dir = resolve_data_dir(host);
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(*dir, tmp.path() / "bin" / "data");
    EXPECT_TRUE(fs::is_directory(*dir));
    EXPECT_FALSE(fs::exists(*dir / ".write-test"));
}

TEST(DataDir, enclosing_app_folder_decides_the_base) {
    TempDir tmp;
    FakeHost host;
    fs::create_directories(tmp.path() / "Foo.app" / "bin");
    host.exe = tmp.path() / "Foo.app" / "bin" / "prog";
    host.per_user = tmp.path() / "user";
    EXPECT_EQ(*resolve_data_dir(host), tmp.path() / "data");

    // The same bundle layout under AppTranslocation yields no portable base, so the per-user
    // folder is used.
    fs::create_directories(tmp.path() / "AppTranslocation" / "X.app");
    host.exe = tmp.path() / "AppTranslocation" / "X.app" / "prog";
    EXPECT_EQ(*resolve_data_dir(host), tmp.path() / "user");
}

TEST(DataDir, falls_back_to_the_per_user_folder_without_a_data_subfolder) {
    TempDir tmp;
    FakeHost host;
    fs::create_directories(tmp.path() / "bin");
    // mkdir answers that the name exists, but opening it as a directory fails, so the portable
    // folder is given up.
    std::ofstream(tmp.path() / "bin" / "data") << "a plain file";
    host.exe = tmp.path() / "bin" / "tallyrook";
    host.per_user = tmp.path() / "user" / "com.tallyrook";
    EXPECT_EQ(*resolve_data_dir(host), tmp.path() / "user" / "com.tallyrook");
    EXPECT_TRUE(fs::is_directory(tmp.path() / "user" / "com.tallyrook"));

    // With neither a program path nor a per-user folder nothing is left to try, and the host's
    // reason follows the fixed prefix.
    host.exe.reset();
    host.per_user.reset();
    auto none = resolve_data_dir(host);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "failed to resolve app data dir: no per-user folder");
}

}  // namespace
}  // namespace tallyrook
