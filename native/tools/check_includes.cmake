# Refuses an include whose path climbs out of a folder ("../scoring/commands.h",
# "model/../scoring/commands.h") or starts at the root of the file system. A quoted include is
# looked for beside the including file first, and a ".." inside a layer's root leads out through
# the folder's link, so such a path would reach a layer that the include roots keep out of view.
# Every include names its folder from a layer root instead ("scoring/commands.h"), and fails to
# compile where that folder is above the including one.
#
#   cmake -DFOLDER=<native/> -DSTAMP=<file touched when every include passes> -P check_includes.cmake
file(GLOB_RECURSE sources ${FOLDER}/*.h ${FOLDER}/*.cpp ${FOLDER}/*.inc)
set(refused "")
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" path "${line}")
    if(path MATCHES "(^|/)\\.\\.(/|$)" OR path MATCHES "^/")
      file(RELATIVE_PATH shown ${FOLDER}/.. ${source})
      string(STRIP "${line}" line)
      string(APPEND refused "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "An include reaches out of its folder by a relative or absolute path; name the folder from "
                      "its layer root instead (\"scoring/commands.h\"), which a folder sees only for the layers "
                      "below it (native/README.md):${refused}")
endif()
file(TOUCH ${STAMP})
