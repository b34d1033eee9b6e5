#pragma once

#include <vector>

#include "shell/command.h"

namespace tallyrook {

std::vector<Command> store_commands();

}  // namespace tallyrook
