/*
 * Declares the function that returns the registration commands by value.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> registration_commands();

}  // namespace tallyrook
