#pragma once

#include <string>

#include "core/host.h"
#include "core/outcome.h"
#include "store/texts.h"

namespace tallyrook {

// Removes the tournament's file (its cached connection closed first); no file is no error.
Outcome<void> delete_tournament(Host& host, std::string id);

// Copies the tournament's file to `dest_path`, creating or replacing it. The cached
// connection is closed first, so the next command reopens and re-migrates the file. Only the
// copy in memory is taken under the connection lock: the write to `dest_path` holds no command.
Outcome<void> backup_database(Host& host, std::string tournament_id, std::string dest_path);

// Restores a chosen tournament file under the id of its first tournament row. The chosen
// file is never written: a copy of it is migrated inside `tournaments` and renamed into place.
Outcome<void> restore_database(Host& host, std::string src_path);

}  // namespace tallyrook
