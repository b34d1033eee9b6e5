#pragma once

#include <string>

#include "core/host.h"
#include "core/outcome.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// Stores a CSV text the page composed: the UTF-8 byte-order mark (so spreadsheet programs read
// the Thai text as UTF-8), then the text byte for byte. The file replaces `path` whole, through a
// new file in the same folder that takes the name only when complete, so a failure leaves an
// earlier file there as it was.
Outcome<void> export_csv(Host& host, std::string path, std::string content);

}  // namespace tallyrook
