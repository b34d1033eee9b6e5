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

# desktop_xvfb [--key-repeat] SECONDS SCREEN COMMAND...
# Runs COMMAND under an X server of its own (Xvfb, on a display number that the server finds free
# itself, so that runs beside each other never take the same one) with one screen SCREEN (such as
# 1280x800x24), for SECONDS at most, and answers COMMAND's exit code (124: it ran out of time).
# Nothing of the run outlives it: however the run ends (by itself, out of time, or by a signal to
# the calling script), what COMMAND left running is ended, and the X server is ended and waited
# for; the server also ends when the calling script is killed outright. The X server repeats no
# key: it repeats a key held half a second or more, and a key injector (xdotool) that is
# descheduled between a key's press and its release on a busy machine would otherwise double an
# Enter or a digit. --key-repeat keeps the server's own repeat (after 660 ms, 25 a second), for a
# test that holds a key down to get its repeats. The server does not reset when its last client
# leaves (-noreset): a reset drops the connections being opened meanwhile, and a test that looks
# for a window (xdotool) as the program ends, or starts the next program, would get "Can't open
# display".
desktop_xvfb() {
  local repeat=(-ardelay 30000 -arinterval 30000)
  if [ "$1" = --key-repeat ]; then
    repeat=()
    shift
  fi
  local seconds=$1 screen=$2
  shift 2
  local dir cookie display="" xvfb run="" status=0
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyrook-xvfb.XXXXXX")
  # Only clients holding the run's cookie reach its server. The server takes every cookie of
  # its file, whatever display the entry names; the clients look theirs up by the display's
  # number, known once the server has started.
  cookie=$(mcookie)
  touch "$dir/auth"
  xauth -q -f "$dir/auth" add :0 . "$cookie"
  # The server gets SIGTERM when the shell that started it ends, even by SIGKILL.
  setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$dir/auth" -screen 0 "$screen" -nolisten tcp -noreset "${repeat[@]}" \
    3>"$dir/display" 2>"$dir/server.log" &
  xvfb=$!
  # Ends what the run left running (the group of `timeout`, which holds COMMAND and what it
  # started), then the server, within 10 s, and removes the run's folder. Each step fails
  # quietly (what it ends may have ended), also in a trap of a script run with `set -e`.
  _desktop_xvfb_end() {
    if [ -n "$run" ]; then kill -TERM -- "-$run" 2>/dev/null || true; fi
    kill -TERM "$xvfb" 2>/dev/null || true
    local tenths
    for ((tenths = 0; tenths < 100; tenths++)); do
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$dir" || true
  }
  trap '_desktop_xvfb_end; trap - INT TERM HUP; exit 130' INT
  trap '_desktop_xvfb_end; trap - INT TERM HUP; exit 143' TERM
  trap '_desktop_xvfb_end; trap - INT TERM HUP; exit 129' HUP
  # The server writes its display number once it takes connections.
  local tenths
  for ((tenths = 0; tenths < DESKTOP_WAIT_TENTHS; tenths++)); do
    display=$(cat "$dir/display")
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "desktop_xvfb: the X server did not start: $(cat "$dir/server.log")" >&2
    status=1
  else
    display=${display%%$'\n'*}
    xauth -q -f "$dir/auth" add ":$display" . "$cookie"
    # In the background, so that this shell takes its signals at once; `timeout` puts COMMAND in
    # a process group of its own, which the end above stops whatever COMMAND left in it.
    DISPLAY=":$display" XAUTHORITY="$dir/auth" timeout "$seconds" "$@" &
    run=$!
    wait "$run" || status=$?
  fi
  _desktop_xvfb_end
  trap - INT TERM HUP
  return "$status"
}
