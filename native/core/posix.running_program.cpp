// The running program's file, on Linux.
#include <sys/stat.h>

#include <string_view>

#include "core/running_program.h"

namespace tallyrook {

namespace fs = std::filesystem;

std::optional<fs::path> running_program_file(const fs::path& link) {
    std::error_code ec;
    fs::path file = fs::read_symlink(link, ec);
    if (ec || file.empty()) return std::nullopt;
    // The running file has no name left (no link count) only when it was replaced or removed;
    // a file that is merely named so keeps its name.
    constexpr std::string_view kDeleted = " (deleted)";
    const std::string& text = file.native();
    struct stat running {};
    if (text.ends_with(kDeleted) && ::stat(link.c_str(), &running) == 0 && running.st_nlink == 0)
        return fs::path(text.substr(0, text.size() - kDeleted.size()));
    return file;
}

}  // namespace tallyrook
