#include "model/data_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using testing::FakeApp;
using testing::TempDir;

TEST(DataDir, portable_folder_beside_the_program_leaves_no_probe) {
    TempDir tmp;
    FakeApp app;
    app.exe = tmp.path() / "bin" / "tallyrook";
    app.per_user = tmp.path() / "user";
    fs::create_directories(tmp.path() / "bin");
    auto dir = resolve_data_dir(app);
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(*dir, tmp.path() / "bin" / "data");
    EXPECT_TRUE(fs::is_directory(*dir));
    EXPECT_FALSE(fs::exists(*dir / ".write-test"));
}

TEST(DataDir, enclosing_app_folder_decides_the_base) {
    TempDir tmp;
    FakeApp app;
    fs::create_directories(tmp.path() / "Foo.app" / "bin");
    app.exe = tmp.path() / "Foo.app" / "bin" / "prog";
    app.per_user = tmp.path() / "user";
    EXPECT_EQ(*resolve_data_dir(app), tmp.path() / "data");

    fs::create_directories(tmp.path() / "AppTranslocation" / "X.app");
    app.exe = tmp.path() / "AppTranslocation" / "X.app" / "prog";
    EXPECT_EQ(*resolve_data_dir(app), tmp.path() / "user");
}

TEST(DataDir, falls_back_to_the_per_user_folder_without_a_data_subfolder) {
    TempDir tmp;
    FakeApp app;
    fs::create_directories(tmp.path() / "bin");
    std::ofstream(tmp.path() / "bin" / "data") << "a plain file";
    app.exe = tmp.path() / "bin" / "tallyrook";
    app.per_user = tmp.path() / "user" / "com.tallyrook";
    EXPECT_EQ(*resolve_data_dir(app), tmp.path() / "user" / "com.tallyrook");
    EXPECT_TRUE(fs::is_directory(tmp.path() / "user" / "com.tallyrook"));

    app.exe.reset();
    app.per_user.reset();
    auto none = resolve_data_dir(app);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "failed to resolve app data dir: no per-user folder");
}

}  // namespace
}  // namespace tallyrook
