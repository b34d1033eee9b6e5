#pragma once

// Tournament databases as whole files: consistent copies taken through SQLite, their integrity,
// the files SQLite keeps beside them, and the temporary names the store works under.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/outcome.h"
#include "model/file_io.h"
#include "store/connection.h"

namespace tallyrook {

// Copies the database in the existing file `source` into `target` (a new or empty file) through
// SQLite: a hot journal beside the source is rolled back first, and the copy is one committed
// state however the source is being written meanwhile. A missing source fails with the system's
// text; everything else with SQLite's.
Outcome<void> copy_database(const std::filesystem::path& source, const std::filesystem::path& target);

// A consistent copy of a database held in memory as the bytes of a database file: for a file
// that is written through a folder handle, where SQLite cannot open it.
class DatabaseImage {
  public:
    std::string_view bytes() const;

  private:
    friend Outcome<DatabaseImage> database_image(const std::filesystem::path& source);
    friend Outcome<DatabaseImage> compacted_image(Connection& conn);
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Freer {
        void operator()(unsigned char* bytes) const { sqlite3_free(bytes); }
    };
    // Opens the image's database in SQLite's in-memory file system under `uri`.
    Outcome<sqlite3*> open_memory(const std::string& uri);
    // Takes the database's pages as the image's bytes: the block they lie in for a database of
    // this connection alone, a copy of them for a shared one.
    Outcome<void> take_bytes(bool shared);
    std::unique_ptr<sqlite3, Closer> memory_;
    std::unique_ptr<unsigned char, Freer> copied_;
    std::string_view bytes_;
};

// A copy of the database in the existing file `source`, as copy_database takes it. Fails as
// copy_database does.
Outcome<DatabaseImage> database_image(const std::filesystem::path& source);

// The compacted copy of the open database that SQLite's VACUUM INTO writes. Fails with SQLite's
// text.
Outcome<DatabaseImage> compacted_image(Connection& conn);

// SQLite's integrity check of the whole file; its first complaint fails as damaged_file_text.
Outcome<void> check_integrity(Connection& conn);

// Removes the journal and write-ahead files SQLite keeps beside a database file. Answers whether
// there was any.
bool remove_companions(const std::filesystem::path& file);

// Before a tournament file is replaced: a hot journal beside it is rolled back and a
// write-ahead log checkpointed (so the old file is whole should the replacement not happen),
// then every companion is removed, so the new file never lies beside a journal of the old one.
void settle_companions(const std::filesystem::path& file);

inline constexpr std::string_view kStagingPurposes[] = {"create", "restore"};

// A tournament file built under a name the listing passes over, ".<purpose>-<uuid>.tmp" in the
// tournaments folder (`purpose` is one of kStagingPurposes), before it takes its own name. The
// program holds it for as long as it is there (hold_while_written), so that another copy of the
// program that starts meanwhile leaves it alone. Unless it was installed, it goes with the
// object, with the files SQLite keeps beside it and its pre-0.6.0 copy: every connection to it
// is closed by then.
class StagingFile {
  public:
    // Creates the empty file. Fails with the system's text.
    static Outcome<StagingFile> create(const std::filesystem::path& dir, std::string_view purpose);
    StagingFile(StagingFile&& other) noexcept;
    StagingFile& operator=(StagingFile&&) = delete;
    ~StagingFile();

    const std::filesystem::path& path() const { return path_; }

    // Puts the finished file in place of `target` (install_replacement), with every connection
    // to it closed. On failure it is removed.
    Outcome<void> install(const std::filesystem::path& target);

  private:
    explicit StagingFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
    UniqueFd held_;
    // Whether the object removes the file at its end: made and held here, and not installed.
    bool owned_ = false;
};

// Removes what killed runs left in the tournaments folder under staging names (with their
// journals and pre-0.6.0 copies), and nothing else: a staging file that a running copy of the
// program holds stays with what comes with it. A missing folder is no error.
void remove_staging_leftovers(const std::filesystem::path& dir);

}  // namespace tallyrook
