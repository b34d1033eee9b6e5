/*
 * Chooses the folder for the program's own files. resolve_data_dir tries the host's given folder,
 * then "data" beside the program, then the per-user folder, creating the one it settles on.
 * data_dir_candidates follows the same order but only works out paths, so it touches no disk and
 * may name a folder that resolution would pass over.
 */
#include "model/data_dir.h"

#include <fstream>

#include "model/file_io.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// The text after the last "." of a path component; a component whose only "." is its first
// character has none.
std::string extension_of(const fs::path& p) {
    std::string name = p.filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// Climbs from the program to the nearest enclosing ".app" and answers the folder around it:
// /a/Foo.app/bin/prog gives /a. Without one, the program's own folder is the base.
std::optional<fs::path> portable_base(const fs::path& exe) {
    for (fs::path p = exe;; p = p.parent_path()) {
        if (extension_of(p) == "app") {
            // macOS runs some downloaded apps from a temporary read-only mount under this name, so
            // nothing can be kept beside them.
            if (p.string().find("/AppTranslocation/") != std::string::npos) return std::nullopt;
            if (!p.has_parent_path() || p.parent_path() == p) return std::nullopt;
            return p.parent_path();
        }
        if (!p.has_parent_path() || p.parent_path() == p) {
            if (!exe.has_parent_path() || exe.parent_path() == exe) return std::nullopt;
            return exe.parent_path();
        }
    }
}

// "data" beside the program, as its path places it.
std::optional<fs::path> portable_candidate(const Host& host) {
    auto exe = host.executable_path();
    if (!exe) return std::nullopt;
    auto base = portable_base(*exe);
    if (!base) return std::nullopt;
    return *base / "data";
}

std::optional<fs::path> portable_data_dir(const Host& host) {
    auto found = portable_candidate(host);
    if (!found) return std::nullopt;
    const fs::path& candidate = *found;
    if (!make_private_folder(candidate)) return std::nullopt;
    fs::path probe = candidate / kWriteProbeName;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return std::nullopt;
        // Closed explicitly because the destructor would swallow an error reported only at
        // closing.
        out.close();
        if (out.fail()) return std::nullopt;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return candidate;
}

}  // namespace

Outcome<fs::path> resolve_data_dir(const Host& host) {
    // A given folder that cannot be made is a failure, with no fallback; a portable one that fails
    // is passed over silently.
    if (auto given = host.given_data_dir()) {
        if (auto made = make_private_folder(*given); !made) return made.failure();
        return *given;
    }
    if (auto portable = portable_data_dir(host)) return *portable;
    auto per_user = host.per_user_data_dir();
    if (!per_user) return fail("failed to resolve app data dir: " + per_user.error());
    if (auto made = make_private_folder(*per_user); !made) return made.failure();
    return *per_user;
}

std::vector<fs::path> data_dir_candidates(const Host& host) {
    if (auto given = host.given_data_dir()) return {*given};
    std::vector<fs::path> candidates;
    if (auto portable = portable_candidate(host)) candidates.push_back(*portable);
    if (auto per_user = host.per_user_data_dir()) candidates.push_back(*per_user);
    return candidates;
}

}  // namespace tallyrook
