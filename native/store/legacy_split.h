#pragma once

#include "core/host.h"
#include "core/outcome.h"
#include "model/data_dir.h"

namespace tallyrook {

// At start-up, before any command runs: when the data directory holds the combined database
// of older versions, brings it to the current schema, copies each of its tournaments into
// a file of its own in `tournaments` (skipping ids whose file already exists), and retires
// the combined file as "tallyrook-old-combined.db" (or "tallyrook-old-combined-2.db" and
// so on when that name is taken). Each tournament file is built under a temporary name and
// renamed into place only when all its rows are in. A failure is fatal for start-up; the
// next start tries again.
Outcome<void> split_legacy_database(Host& host);

}  // namespace tallyrook
