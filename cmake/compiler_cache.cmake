# ccache, when the machine has it, for every preset: CI builds the project
# seven times, and the private clone's build and every later run of a preset
# then reuse the compiled objects. Paths are taken relative to the source
# tree (base_dir) and the build folder is left out of the hash (hash_dir), so
# that a second clone of the same sources hits the same cache entries; its
# debug information then names the first clone's build folder, which only a
# debugger would see. A launcher given by the user or the environment wins.
find_program(TKCELL_CCACHE ccache)
if(TKCELL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;${TKCELL_CCACHE}")
endif()
