#pragma once

#include <vector>

#include "shell/command.h"

namespace tallyrook {

std::vector<Command> spreadsheet_commands();

}  // namespace tallyrook
