#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/outcome.h"

namespace tallyrook {

// A file descriptor that is closed with the object.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    // Gives up the descriptor without closing it.
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes the descriptor now; a failure of close (a write the file system could not finish)
    // is answered as the system's text.
    Outcome<void> close();

  private:
    int fd_ = -1;
};

// The system's text for an error number: its message and " (os error <n>)".
std::string errno_text(int code);

// The failure of a system call with that error number: the system's text, and the number.
Failure os_failure(int code);

// Whether something is at the path: false only when the operating system reports that nothing
// is found there; any other failure to read the metadata is answered with the system's text.
Outcome<bool> path_exists(const std::filesystem::path& path);

// The whole file as UTF-8 text. Fails with the system's text, or with "stream did not contain
// valid UTF-8" for bytes that are not UTF-8.
Outcome<std::string> read_text_file(const std::filesystem::path& path);

// Everything that is left to read from the descriptor. Fails with the system's text.
Outcome<std::string> read_all(int fd);

// The system calls under every whole-file replacement of the program (OpenFolder::replace and
// install_replacement, the one way it replaces a file whole) and under every flush of a folder
// (sync_folder): tests put calls of their own in their place to make one fail (a file system
// without nameless files among them), write short, stop between the write and the rename, or
// see what was flushed when.
class ReplacementCalls {
  public:
    virtual ~ReplacementCalls() = default;
    // Opens or creates the new file in the folder `dir` (openat).
    virtual int open(int dir, const char* name, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* bytes, std::size_t size);
    // Flushes a file, or a folder's entries, to disk.
    virtual int fsync(int fd);
    // Renames the entry `from` of the folder `from_dir` to `to` in the folder `to_dir`.
    virtual int rename(int from_dir, const char* from, int to_dir, const char* to);
};

// Puts `calls` in place of the system's for the replacements that begin from now on; nullptr
// puts the system's back. For tests.
void use_replacement_calls(ReplacementCalls* calls);

// The bytes a replacement hands to the system in one write: a folder on a share whose every
// write is slow keeps the file locked for one piece at a time, so the end of the program can
// remove a replacement it abandons.
inline constexpr std::size_t kReplacementPiece = 4096;

// A temporary name of the program's own: ".tallyrook-", 16 random hexadecimal digits and
// ".tmp", as short whatever the name of the file it stands in for. A file under such a name is
// held by the program that writes it (hold_while_written) for as long as it is written.
std::string own_temporary_name();
bool is_own_temporary_name(std::string_view name);

// Marks the open file as being written by this program for as long as the file stays open (a
// lock of the open file on its first byte, a byte SQLite never locks, so a database file can be
// held so too). Where the file system takes no lock, nothing is marked. Answers false when
// something else holds it already, or when it has no name any more: a copy of the program that
// starts is removing it, or removed it, as a killed run's (remove_if_abandoned), and the file is
// to be given up for one under another name.
[[nodiscard]] bool hold_while_written(int fd);

// Removes the entry `name` of the folder `dir` when it is a file that no program holds
// (hold_while_written): one that a killed run left. It is held meanwhile, so that a program
// that has just made it and not held it yet gives it up. A symbolic link, a folder, anything
// that cannot be looked at, and a file on a file system that takes no lock are left alone.
// Answers whether it was removed.
bool remove_if_abandoned(int dir, const std::string& name);

// A folder opened once. Files are created, renamed and removed in it through its handle, so they
// land in the folder that was opened whatever happens to its path later (a folder renamed, or
// swapped for a symbolic link to another one).
class OpenFolder {
  public:
    // Opens the folder (an empty path is the working folder). Fails with the system's text.
    static Outcome<OpenFolder> open(const std::filesystem::path& dir);

    int fd() const { return fd_.get(); }
    // The path the folder was opened by, for messages.
    const std::filesystem::path& path() const { return path_; }

    // Replaces the entry `name` of this folder whole with `bytes`. The bytes go into a new file
    // of this folder, held while written (hold_while_written), that has no name until it is
    // complete and flushed to disk, or only a short temporary name of the program's own where
    // the file system cannot make a nameless file; it then takes the name in one rename and the
    // folder is flushed. A reader sees the old content or the new and never a part, and a
    // process killed meanwhile leaves at most a file under a temporary name, which the next
    // replacement in the folder removes (remove_abandoned_temporaries); nothing else in the
    // folder is touched. A file at `name` that may not be written is refused like a direct write
    // would be. A new file gets `mode` less the umask; a replaced one keeps those of its
    // permission bits that `mode` has (with 0600, a file others could read is the owner's alone
    // from then on). Fails with the system's text.
    Outcome<void> replace(const std::string& name, std::string_view bytes, mode_t mode = 0666) const;

    // The names of the folder's entries, "." and ".." left out; none when it cannot be listed.
    std::vector<std::string> names() const;

  private:
    OpenFolder(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    UniqueFd fd_;
    std::filesystem::path path_;
};

// Replaces the file's content whole, as OpenFolder::replace does in the file's folder, for its
// owner alone (0600): this is for the program's own files in the data directory.
Outcome<void> replace_file(const std::filesystem::path& path, std::string_view text);

// Puts the finished file `temp` in place of `path` (both in one folder): `temp` is flushed to
// disk, renamed over `path` and the folder flushed, so after a crash `path` holds the old file
// or the new one, whole. On failure `temp` is removed. Fails with the system's text.
Outcome<void> install_replacement(const std::filesystem::path& temp, const std::filesystem::path& path);

// Removes the files under the program's temporary names in the folder that no running copy of
// the program holds (remove_if_abandoned): what killed runs left. Nothing else is touched: no
// other name, and no symbolic link, folder or held file under such a name.
void remove_abandoned_temporaries(const OpenFolder& folder);
void remove_abandoned_temporaries(const std::filesystem::path& dir);

// A replacement that the end of the program abandoned: the file it was to replace, and whether
// its temporary file was removed within the bound.
struct AbandonedReplacement {
    std::filesystem::path target;
    std::filesystem::path temporary;
    bool removed = false;
};

// As the program ends with replacements still under way (a file written to a share that answers
// slowly or not at all, which the end does not wait for): abandons them, so that none takes its
// name any more, and removes their temporary files, so that none of them stays in the folder the
// user chose. A folder that does not answer within `bound` is left to itself after it. Answers
// the replacements abandoned.
std::vector<AbandonedReplacement> remove_unfinished_replacements(std::chrono::milliseconds bound);

// Flushes a folder's entries (names created, renamed or removed) to disk (through
// ReplacementCalls).
Outcome<void> sync_folder(const std::filesystem::path& dir);

// Creates the folder, and every missing folder above it, for its owner alone (0700), and takes
// away the access of other users from it when it exists already and belongs to this user (an
// earlier version created it readable by all). A folder of another user, or one whose bits
// cannot be changed (a FAT stick), is left as it is. Fails with the system's text when the
// folder cannot be created.
Outcome<void> make_private_folder(const std::filesystem::path& dir);

}  // namespace tallyrook
