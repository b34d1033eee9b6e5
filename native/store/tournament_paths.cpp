/*
 * Turns a tournament id into the path of its database file and makes the private folder for those
 * files on the way. The id is checked before it becomes part of a path.
 */
#include "store/tournament_paths.h"

#include "core/text.h"
#include "model/data_dir.h"
#include "model/file_io.h"
#include "store/texts.h"

namespace tallyrook {

namespace fs = std::filesystem;

Outcome<fs::path> tournaments_dir(const Host& host) {
    auto data = resolve_data_dir(host);
    if (!data) return data;
    fs::path dir = *data / kTournamentsFolderName;
    if (auto made = make_private_folder(dir); !made) return made.failure();
    return dir;
}

Outcome<void> validate_tournament_id(const std::string& id) {
    // A NUL would cut the file name short at the operating system, naming another file.
    if (id.empty() || id.find('/') != std::string::npos || id.find('\\') != std::string::npos ||
        id.find("..") != std::string::npos || id.find('\0') != std::string::npos)
        return fail(bad_tournament_id_text(id));
    return {};
}

Outcome<fs::path> tournament_db_path(const Host& host, const std::string& id) {
    auto dir = tournaments_dir(host);
    if (!dir) return dir;
    // By now the folder exists, so a refused id still leaves it made.
    if (auto valid = validate_tournament_id(id); !valid) return valid.failure();
    // Since separators and ".." are refused, the file lies directly in the folder: id "." gives
    // the name "..db", an ordinary file.
    return *dir / (id + ".db");
}

Outcome<void> initialize_database(Host& host) {
    auto dir = tournaments_dir(host);
    if (!dir) return dir.failure();
    return {};
}

}  // namespace tallyrook
