// The entry point of the native tests: GoogleTest's own, and every test that skips itself says so
// in one line "<suite>.<test>: <reason>" appended to the file that TALLYROOK_SKIPPED names (set
// by scripts/test, which lists those lines at its end; ctest itself shows only "Skipped").
//
// Everything a run makes in the temporary folder goes into one folder of the run, which the run
// removes at its end: also what a death test's child made, which ends with _Exit and so never
// removes its own folders, and what the processes a test starts leave there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class SkipReporter final : public ::testing::EmptyTestEventListener {
  public:
    explicit SkipReporter(const char* file) : file_(file) {}

    void OnTestEnd(const ::testing::TestInfo& test) override {
        const ::testing::TestResult& result = *test.result();
        if (!result.Skipped()) return;
        std::string reason;
        for (int i = 0; i < result.total_part_count() && reason.empty(); ++i)
            if (result.GetTestPartResult(i).skipped()) reason = result.GetTestPartResult(i).message();
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        std::string line = std::string(test.test_suite_name()) + "." + test.name() + ": " +
                           (reason.empty() ? std::string("skipped without a reason") : reason) + "\n";
        // One write of the whole line: the tests run as parallel processes that append to one file.
        int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        (void)!::write(fd, line.data(), line.size());
        ::close(fd);
    }

  private:
    std::string file_;
};

namespace fs = std::filesystem;

// Set to the run's folder in the environment of the run and of every process it starts; a death
// test's child, which is this program started again, finds it set and uses its parent's folder.
constexpr const char* kRunFolderVariable = "TALLYROOK_TEST_RUN_FOLDER";

// The folder of this run, made in the temporary folder and made the temporary folder of the run
// (TMPDIR) from here on; empty for a child of a run, whose folder its parent removes.
fs::path make_run_folder() {
    if (const char* parent = std::getenv(kRunFolderVariable); parent != nullptr && *parent != '\0') return {};
    std::string pattern = (fs::temp_directory_path() / "tallyrook-tests-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(("tests: cannot make a folder " + pattern).c_str());
        std::exit(1);
    }
    ::setenv(kRunFolderVariable, pattern.c_str(), 1);
    ::setenv("TMPDIR", pattern.c_str(), 1);
    return pattern;
}

// Removes the run's folder, also where a test took the owner's rights to one of its folders away.
void remove_run_folder(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
    if (ec) std::fprintf(stderr, "tests: %s could not be removed: %s\n", folder.c_str(), ec.message().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* file = std::getenv("TALLYROOK_SKIPPED"); file != nullptr && *file != '\0')
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReporter(file));
    const fs::path run_folder = make_run_folder();
    const int result = RUN_ALL_TESTS();
    if (!run_folder.empty()) remove_run_folder(run_folder);
    return result;
}
