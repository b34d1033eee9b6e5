// The desktop test driver: the desktop program with a script of the test running in its pages
// and, with --print-to, every print written to a PDF in that folder (the print dialog comes up
// with that file chosen and is answered at once). Never shipped with the program.
//
//   tallyrook-desktop-driver --script FILE [--print-to DIR]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "app/desktop.h"

int main(int argc, char** argv) {
    tallyrook::DesktopTestParts test;
    std::filesystem::path script;
    bool usage = argc % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view option = argv[i];
        if (option == "--print-to")
            test.print_folder = std::filesystem::absolute(argv[i + 1]);
        else if (option == "--script")
            script = argv[i + 1];
        else
            usage = true;
    }
    std::ifstream in(script, std::ios::binary);
    if (usage || script.empty() || !in) {
        std::cerr << "usage: tallyrook-desktop-driver --script FILE [--print-to DIR]\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    test.page_script = text.str();
    return tallyrook::run_desktop(std::move(test));
}
