/*
 * Binds the configuration functions to the command names callers use; `divisions` names the saved
 * argument.
 */
#include "model/commands.h"

#include "model/config_file.h"

namespace tallyrook {

std::vector<Command> model_commands() {
    return {
        reads_only(command<&get_app_config>("get_app_config")),
        command<&save_age_divisions>("save_age_divisions", {"divisions"}),
    };
}

}  // namespace tallyrook
