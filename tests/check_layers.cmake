# Fails when a source file includes a header from a folder above its own, or
# from a sibling on the same level: the folders of src/ are layers, and code
# reaches upwards only through signals, callbacks or return values.
# Run as: cmake -DSRC=<src folder> -P check_layers.cmake
set(KV_LAYERS db core widgets "admin utilities" basedata register reports movements consumables shell)

set(rank 0)
foreach(level IN LISTS KV_LAYERS)
  string(REPLACE " " ";" names "${level}")
  foreach(name IN LISTS names)
    set(rank_${name} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(violations "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" own "${file}")
  if(own STREQUAL file)
    continue() # the program's main() sits above every layer
  endif()
  if(NOT DEFINED rank_${own})
    string(APPEND violations "  ${file}: folder '${own}' is not a known layer\n")
    continue()
  endif()
  file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^/\"]+)/.*$" "\\1" target "${line}")
    if(target STREQUAL own)
      continue()
    endif()
    if(NOT DEFINED rank_${target})
      string(APPEND violations "  ${file}: includes from unknown folder '${target}'\n")
    elseif(NOT rank_${target} LESS rank_${own})
      string(APPEND violations "  ${file}: ${own} includes ${line}\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layers (a folder includes only folders below it):\n${violations}")
endif()
message(STATUS "Layers: every include points downwards")
