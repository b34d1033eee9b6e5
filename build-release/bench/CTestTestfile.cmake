# CMake generated Testfile for 
# Source directory: /work/wt-house/bench
# Build directory: /work/wt-house/build-release/bench
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
