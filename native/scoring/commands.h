/*
 * Declares the function that hands out the list of scoring commands.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> scoring_commands();

}  // namespace tallyrook
