# shellcheck shell=bash
# Sourced, in the checkout's top folder, by every script that runs node, npm or npx. Where the
# machine's Node.js is older than the web tools need, scripts/setup installs a supported one from
# the npm registry into .node/; it then comes first on the PATH.
if [ -x .node/node_modules/.bin/node ]; then
  PATH=$PWD/.node/node_modules/.bin:$PATH
fi

# in_web [--bring DIR] COMMAND...
# Runs COMMAND in web/. Vite's style sheet step (Tailwind CSS 3) and Vitest 3 take file paths for
# addresses and fail ("URIError: URI malformed") in a folder whose path holds a "%": from such a
# checkout, COMMAND runs in a copy of web/ in a temporary folder, which it says, and DIR of the
# copy then replaces DIR of web/.
in_web() {
  local bring=""
  if [ "$1" = --bring ]; then
    bring=$2
    shift 2
  fi
  if [[ $(pwd -P) != *%* ]]; then
    (cd web && "$@")
    return
  fi
  local copy status=0
  copy=$(mktemp -d /tmp/tallyrook-web.XXXXXX)
  cp -a web "$copy/"
  echo "web: the path of this checkout holds a \"%\"; running $* in a copy of web/ in $copy"
  (cd "$copy/web" && "$@") || status=$?
  if [ $status -eq 0 ] && [ -n "$bring" ]; then
    rm -rf "web/$bring"
    cp -a "$copy/web/$bring" "web/$bring"
  fi
  rm -rf "$copy"
  return $status
}
