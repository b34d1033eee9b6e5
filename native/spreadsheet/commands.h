/*
 * Declares the list of spreadsheet commands, built anew on each call.
 */
#pragma once

#include <vector>

#include "core/command.h"

namespace tallyrook {

std::vector<Command> spreadsheet_commands();

}  // namespace tallyrook
