#include "store/commands.h"

#include "store/data_dir.h"

namespace tallyrook {

std::vector<Command> store_commands() {
    return {
        command<&initialize_database>("initialize_database"),
    };
}

}  // namespace tallyrook
