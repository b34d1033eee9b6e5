// The desktop test driver: the desktop program with a script of the test running in its pages
// and every print written to a PDF in a folder instead of going through the print dialog.
// Never shipped with the program.
//
//   tallyrook-desktop-driver --print-to DIR --script FILE
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "app/desktop.h"

int main(int argc, char** argv) {
    tallyrook::DesktopTestParts test;
    std::filesystem::path script;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view option = argv[i];
        if (option == "--print-to")
            test.print_folder = std::filesystem::absolute(argv[i + 1]);
        else if (option == "--script")
            script = argv[i + 1];
    }
    std::ifstream in(script, std::ios::binary);
    if (argc != 5 || test.print_folder.empty() || !in) {
        std::cerr << "usage: tallyrook-desktop-driver --print-to DIR --script FILE\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    test.page_script = text.str();
    return tallyrook::run_desktop(std::move(test));
}
