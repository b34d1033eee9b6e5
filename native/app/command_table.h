#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

// Every command the page can call, gathered from each subsystem's own table.
std::vector<Command> all_commands();

}  // namespace tallyrook
