# shellcheck shell=bash
# Sourced, in the checkout's top folder, by every script that runs node, npm or npx. Where the
# machine's Node.js is older than the web tools need, scripts/setup installs a supported one from
# the npm registry into .node/; it then comes first on the PATH.
if [ -x .node/node_modules/.bin/node ]; then
  PATH=$PWD/.node/node_modules/.bin:$PATH
fi
