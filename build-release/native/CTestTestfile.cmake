# CMake generated Testfile for 
# Source directory: /work/wt-house/native
# Build directory: /work/wt-house/build-release/native
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt-house/build-release/native/tallyrook_tests[1]_include.cmake")
