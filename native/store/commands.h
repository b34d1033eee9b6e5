/*
 * Declares the function that returns the store's commands as a list.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> store_commands();

}  // namespace tallyrook
