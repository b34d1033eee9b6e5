#include "update/install.h"

#include "core/text.h"
#include "model/file_io.h"
#include "update/crypto.h"
#include "update/program_file.h"
#include "update/texts.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

Failure step_failure(std::string_view step, const std::error_code& ec) {
    bool refused = ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
    return fail(step_failed_text(step, refused, os_error_text(ec)));
}

// A copy of the remembered download, taken under its lock.
Outcome<Asset> pending_download(Host& host) {
    auto pending = host.state()->pending_update.lock();
    if (!pending) return pending.failure();
    const Owned<Asset>& remembered = **pending;
    if (!remembered) return fail(kNoUpdateChecked);
    return *remembered;
}

}  // namespace

Outcome<void> verify_download(std::span<const std::uint8_t> bytes, const Asset& asset) {
    std::string expected = asset.sha256;
    for (char& c : expected)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (bytes.size() != asset.size || sha256_hex(bytes) != expected) return fail(kDownloadDamaged);
    return {};
}

Outcome<void> swap_program_file(const fs::path& program, std::span<const std::uint8_t> bytes,
                                const PutInPlace& put_in_place) {
    const fs::path folder = program.parent_path();
    const fs::path fresh = beside_program(program, kNewProgramExtension);
    const fs::path old = beside_program(program, kOldProgramExtension);
    // A failure at any step takes away what this attempt wrote, so the folder is as it was (a
    // partial program on a full disk would keep it full).
    auto give_up = [&](std::string_view step, const std::error_code& ec) {
        (void)remove_file(fresh);
        (void)remove_file(old);
        return step_failure(step, ec);
    };

    // The new program, whole and on disk, with the old one's permission bits; a file left by an
    // earlier attempt goes first, so the file written is a new one.
    (void)remove_file(fresh);
    if (auto ec = write_program_file(fresh, bytes, program)) {
        (void)remove_file(fresh);
        return step_failure(kStepWriteUpdate, ec);
    }
    // The old program kept as "exe.old" (an earlier one is replaced), on disk too.
    (void)remove_file(old);
    if (auto ec = copy_program_file(program, old)) return give_up(kStepSwapProgram, ec);
    // One rename replaces the program: a power cut leaves the old or the new one in place, the
    // new one whole, as it is on disk before the rename. The folder is flushed once, after the
    // rename, which takes the names made before it ("exe.old") to disk as well.
    if (auto ec = put_in_place(fresh, program)) return give_up(kStepSwapProgram, ec);
    (void)sync_folder(folder);
    return {};
}

Outcome<fs::path> swap_executable(Host& host, std::span<const std::uint8_t> bytes) {
    // The program's file as it is now: after a reinstall, the one that was put in its place.
    auto program = host.executable_path();
    const auto not_found = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!program) return fail(os_error_text(not_found));
    auto found = path_exists(*program);
    if (!found) return found.failure();
    if (!*found) return fail(os_error_text(not_found));
    if (!same_kind_of_program(bytes, *program)) return fail(kNotAProgramForThisComputer);
    if (auto swapped = swap_program_file(*program, bytes, rename_file); !swapped) return swapped.failure();
    return *program;
}

Outcome<void> relaunch(const fs::path& program) {
    if (auto ec = start_detached(program)) return fail(relaunch_failed_text(os_error_text(ec)));
    return {};
}

Outcome<void> install_update(Host& host, const Call& call) {
    if (!call.has_bytes()) return fail(kInstallBodyNotBytes);
    auto asset = pending_download(host);
    if (!asset) return asset.failure();
    // A body longer than the download was never held: it cannot be the download.
    if (call.too_long) return fail(kDownloadDamaged);
    if (auto verified = verify_download(call.bytes(), *asset); !verified) return verified;
    {
        // Every open tournament database is closed; the next command of each reopens it.
        auto cache = host.state()->connections.lock();
        if (!cache) return cache.failure();
        (*cache)->clear();
    }
    auto program = swap_executable(host, call.bytes());
    if (!program) return program.failure();
    if (auto started = relaunch(*program); !started) return started;
    host.request_exit(0);
    return {};
}

std::uint64_t install_byte_limit(Host& host) {
    if (host.state() == nullptr) return 0;
    auto pending = host.state()->pending_update.lock();
    if (!pending || !**pending) return 0;
    return (**pending)->size;
}

void remove_old_executable(Host& host) {
    if (auto program = host.executable_path()) (void)remove_file(beside_program(*program, kOldProgramExtension));
}

}  // namespace tallyrook
