/*
 * Lists the update check as a read-only command and the install as a raw one with a size limit.
 */
#include "update/commands.h"

#include "update/install.h"
#include "update/manifest.h"

namespace tallyrook {

std::vector<Command> update_commands() {
    return {
        reads_only(command<&check_update>("check_update", {"manifest"})),
        raw_command("install_update", &install_update, &install_byte_limit),
    };
}

}  // namespace tallyrook
