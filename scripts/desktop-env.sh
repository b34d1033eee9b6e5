# shellcheck shell=bash
# Sourced, in the checkout's top folder, by every desktop test script.
#
# The tests match Thai text (window titles through xdotool, file names, page text), which needs a
# UTF-8 locale whatever the machine's is (a minimal install sets none): they run in C.UTF-8,
# which every Debian has.
export LC_ALL=C.UTF-8

# How long a desktop test waits for the program to do what it waits for (a window, a file, its
# end), where the program promises no bound: generous for a loaded machine, where the first page
# of a program alone can take most of a minute. The node tests' bound is WAIT_MS of
# web/tests/desktop/driver.mjs.
# shellcheck disable=SC2034 # read by the scripts that source this file
DESKTOP_WAIT_S=120 DESKTOP_WAIT_TENTHS=1200

# desktop_xvfb [--key-repeat] SECONDS FIRST_DISPLAY SCREEN COMMAND...
# Runs COMMAND under an Xvfb of its own, on the first free display from FIRST_DISPLAY up, with
# one screen SCREEN (such as 1280x800x24), for SECONDS at most. The X server repeats no key: it
# repeats a key held half a second or more, and a key injector (xdotool) that is descheduled
# between a key's press and its release on a busy machine would otherwise double an Enter or a
# digit. --key-repeat keeps the server's own repeat (after 660 ms, 25 a second), for a test that
# holds a key down to get its repeats.
desktop_xvfb() {
  local repeat="-ardelay 30000 -arinterval 30000"
  if [ "$1" = --key-repeat ]; then
    repeat=""
    shift
  fi
  local seconds=$1 first=$2 screen=$3
  shift 3
  timeout "$seconds" xvfb-run -a -n "$first" -s "-screen 0 $screen -nolisten tcp $repeat" "$@"
}
