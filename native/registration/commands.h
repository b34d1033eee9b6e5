#pragma once

#include <vector>

#include "shell/command.h"

namespace tallyrook {

std::vector<Command> registration_commands();

}  // namespace tallyrook
