// The desktop test driver: the desktop program with a script of the test running in its pages,
// with --print-to, every print written to a PDF in that folder (the print dialog comes up with
// that file chosen and is answered at once), and with --composite, every window composited even
// without a GPU. Never shipped with the program.
//
//   tallyrook-desktop-driver --script FILE [--print-to DIR] [--composite]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "app/desktop.h"

int main(int argc, char** argv) {
    tallyrook::DesktopTestParts test;
    std::filesystem::path script;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        std::string_view option = argv[i];
        if (option == "--composite")
            test.composite = true;
        else if (i + 1 == argc)
            usage = true;
        else if (option == "--print-to")
            test.print_folder = std::filesystem::absolute(argv[++i]);
        else if (option == "--script")
            script = argv[++i];
        else
            usage = true;
    }
    std::ifstream in(script, std::ios::binary);
    if (usage || script.empty() || !in) {
        std::cerr << "usage: tallyrook-desktop-driver --script FILE [--print-to DIR] [--composite]\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    test.page_script = text.str();
    return tallyrook::run_desktop(std::move(test));
}
