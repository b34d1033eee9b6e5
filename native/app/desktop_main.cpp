// The desktop program's entry point. It reads no arguments; the one environment variable of its
// own is the one an update sets for the program it starts (update/program_file.h).
#include <chrono>

#include "app/desktop.h"
#include "update/program_file.h"

int main() {
    // Started by an update: the program it replaced may still be ending, and so may its web
    // engine's helper processes, which hold the website data (the page's local storage) until
    // they end. What this run's page writes there while they hold it can be lost, so the shell
    // (and its web context) is made only once they have ended (15 s at most).
    tallyrook::wait_for_replaced_processes(std::chrono::seconds(15));
    return tallyrook::run_desktop();
}
