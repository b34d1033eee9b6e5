#include "model/commands.h"

namespace tallyrook {

std::vector<Command> model_commands() { return {}; }

}  // namespace tallyrook
