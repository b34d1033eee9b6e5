#pragma once

// The desktop program, shared by its entry point and the desktop test driver.

#include <filesystem>
#include <string>

namespace tallyrook {

// What the desktop test driver adds to the program; the program itself adds nothing. See the
// fields of the same names in ShellParts.
struct DesktopTestParts {
    std::filesystem::path print_folder;
    std::string page_script;
    bool composite = false;
};

// Runs the desktop program on the calling (main) thread and answers its exit code.
int run_desktop(DesktopTestParts test = {});

}  // namespace tallyrook
