// The entry point of the native tests: GoogleTest's own, and every test that skips itself says so
// in one line "<suite>.<test>: <reason>" appended to the file that TALLYROOK_SKIPPED names (set
// by scripts/test, which lists those lines at its end; ctest itself shows only "Skipped").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* file = std::getenv("TALLYROOK_SKIPPED"); file != nullptr && *file != '\0')
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReporter(file));
    return RUN_ALL_TESTS();
}
