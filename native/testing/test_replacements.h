#pragma once

// Faults under every whole-file replacement of the program, for tests: the calls of
// ReplacementCalls are put in place for the object's life (every replacement that begins
// meanwhile takes them), each one faulty as the test asks, and what they did is recorded. A
// replacement still running when the object goes must have been released first.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "model/file_io.h"

namespace tallyrook::testing {

class FaultyReplacements final : public ReplacementCalls {
  public:
    FaultyReplacements() { use_replacement_calls(this); }
    ~FaultyReplacements() override { use_replacement_calls(nullptr); }
    FaultyReplacements(const FaultyReplacements&) = delete;
    FaultyReplacements& operator=(const FaultyReplacements&) = delete;

    // The faults: a file system without nameless files (every new file gets a temporary name),
    // writes that hand over at most `bytes` each, an fsync or a rename that fails with `code`.
    void without_nameless_files() {
        set([&] { nameless_ = false; });
    }
    void write_at_most(std::size_t bytes) {
        set([&] { most_ = bytes; });
    }
    void fail_fsync(int code) {
        set([&] { fsync_error_ = code; });
    }
    void fail_rename(int code) {
        set([&] { rename_error_ = code; });
    }
    // A starting copy of the program removes the next `count` files made under a temporary name,
    // as a killed run's, between their making and their holding.
    void removed_as_made(int count) {
        set([&] { removals_ = count; });
    }
    // Every replacement stops once it has written its bytes, before it flushes and renames them,
    // until release(); wait_until_stopped() answers once `count` of them have stopped. A wait
    // that lasts kStopWait fails, saying what it waited for, and lets every replacement go on
    // from then on, so that the test can end.
    void stop_before_rename() {
        set([&] { stopping_ = true; });
    }
    static constexpr std::chrono::seconds kStopWait{60};
    [[nodiscard]] ::testing::AssertionResult wait_until_stopped(int count = 1) {
        std::unique_lock hold(mutex_);
        if (changed_.wait_for(hold, kStopWait, [&] { return stopped_ >= count; })) return ::testing::AssertionSuccess();
        stopping_ = false;
        changed_.notify_all();
        return ::testing::AssertionFailure()
               << "waited " << kStopWait.count() << " s for " << count
               << " replacement(s) to stop before flushing their file; " << stopped_ << " stopped";
    }
    void release() {
        set([&] { stopping_ = false; });
    }

    // What the replacements did: the size of every write, and the names they renamed files to.
    std::vector<std::size_t> writes() const {
        std::lock_guard hold(mutex_);
        return writes_;
    }
    std::vector<std::string> renamed_to() const {
        std::lock_guard hold(mutex_);
        return renamed_to_;
    }
    // Whether each removal of removed_as_made() took its file away.
    std::vector<bool> removed() const {
        std::lock_guard hold(mutex_);
        return removed_;
    }
    // The flushes and renames, in the order they came: "flush file", "flush folder", "rename".
    std::vector<std::string> steps() const {
        std::lock_guard hold(mutex_);
        return steps_;
    }

    int open(int dir, const char* name, int flags, mode_t mode) override {
        {
            std::lock_guard hold(mutex_);
            if (!nameless_ && (flags & O_TMPFILE) == O_TMPFILE) {
                errno = EOPNOTSUPP;
                return -1;
            }
        }
        int fd = ReplacementCalls::open(dir, name, flags, mode);
        std::lock_guard hold(mutex_);
        if (fd >= 0 && (flags & O_CREAT) != 0 && removals_ > 0) {
            --removals_;
            removed_.push_back(remove_if_abandoned(dir, name));
        }
        return fd;
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        std::size_t most = 0;
        {
            std::lock_guard hold(mutex_);
            most = std::min(size, most_);
            writes_.push_back(size);
        }
        return ReplacementCalls::write(fd, bytes, most);
    }
    int fsync(int fd) override {
        struct stat st {};
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        std::unique_lock hold(mutex_);
        steps_.emplace_back(folder ? "flush folder" : "flush file");
        if (stopping_ && !folder) {
            ++stopped_;
            changed_.notify_all();
            changed_.wait(hold, [&] { return !stopping_; });
        }
        if (fsync_error_ != 0) {
            errno = fsync_error_;
            return -1;
        }
        hold.unlock();
        return ReplacementCalls::fsync(fd);
    }
    int rename(int from_dir, const char* from, int to_dir, const char* to) override {
        {
            std::lock_guard hold(mutex_);
            renamed_to_.emplace_back(to);
            steps_.emplace_back("rename");
            if (rename_error_ != 0) {
                errno = rename_error_;
                return -1;
            }
        }
        return ReplacementCalls::rename(from_dir, from, to_dir, to);
    }

  private:
    template <class Change>
    void set(Change change) {
        std::lock_guard hold(mutex_);
        change();
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool nameless_ = true;
    std::size_t most_ = static_cast<std::size_t>(-1);
    int fsync_error_ = 0;
    int rename_error_ = 0;
    int removals_ = 0;
    std::vector<bool> removed_;
    bool stopping_ = false;
    int stopped_ = 0;
    std::vector<std::size_t> writes_;
    std::vector<std::string> renamed_to_;
    std::vector<std::string> steps_;
};

}  // namespace tallyrook::testing
