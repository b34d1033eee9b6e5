/*
 * Declares the function that returns the list of prize commands.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> prizes_commands();

}  // namespace tallyrook
