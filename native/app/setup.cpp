#include "app/setup.h"

#include <sys/resource.h>

#include "core/app_state.h"
#include "model/data_dir.h"
#include "model/file_io.h"
#include "store/database_files.h"
#include "store/legacy_split.h"
#include "store/tournament_db.h"
#include "update/install.h"

namespace tallyrook {

namespace {

// Every cached tournament keeps a descriptor open: the soft limit goes as far as the hard one.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// The temporary files of writes that a killed run did not finish: the program's own, under its
// temporary names, and only those that no running copy of the program holds (another copy may
// share the data directory). The tournaments folder is not created for this.
void remove_leftovers(const Host& host) {
    auto data = resolve_data_dir(host);
    if (!data) return;
    remove_abandoned_temporaries(*data);
    remove_abandoned_temporaries(*data / kTournamentsFolderName);
    remove_staging_leftovers(*data / kTournamentsFolderName);
}

}  // namespace

Outcome<void> setup_app(Host& host) {
    raise_descriptor_limit();
    remove_leftovers(host);
    // The combined database of older versions is split before any command can run.
    if (auto split = split_legacy_database(host); !split) return split;
    host.register_state(std::make_unique<AppState>());
    // The program that an update replaced is not needed any more.
    remove_old_executable(host);
    return {};
}

}  // namespace tallyrook
