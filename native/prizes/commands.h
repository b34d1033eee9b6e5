#pragma once

#include <vector>

#include "shell/command.h"

namespace tallyrook {

std::vector<Command> prize_commands();

}  // namespace tallyrook
