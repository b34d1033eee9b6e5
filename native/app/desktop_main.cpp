// The desktop program's entry point. It reads no arguments or environment variables of its own.
#include "app/desktop.h"

int main() { return tallyrook::run_desktop(); }
