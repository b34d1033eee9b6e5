/*
 * Declares the function that returns the update commands as a list.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> update_commands();

}  // namespace tallyrook
