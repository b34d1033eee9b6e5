#pragma once

#include <vector>

#include "shell/command.h"

namespace tallyrook {

std::vector<Command> model_commands();

}  // namespace tallyrook
