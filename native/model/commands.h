/*
 * Declares the list of commands that read and save configuration.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> model_commands();

}  // namespace tallyrook
