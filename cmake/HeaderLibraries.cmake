# Header-only libraries from Debian's packages, each made visible on its own
# through a folder of links in the build tree: a cross build for Windows must
# not see the host's /usr/include as a whole (its C library headers would
# shadow mingw-w64's), yet it can use the same header-only libraries.
set(TKCELL_SYSTEM_INCLUDE /usr/include CACHE PATH "Where the header-only libraries are installed")
set(tkcell_header_links ${CMAKE_BINARY_DIR}/header_libraries)
file(MAKE_DIRECTORY ${tkcell_header_links})

# name: the folder (or file) as the code includes it; path: where it is;
# package: what installs it on Debian.
function(tkcell_header_library name path package)
  if(NOT EXISTS ${TKCELL_SYSTEM_INCLUDE}/${path})
    message(FATAL_ERROR "${TKCELL_SYSTEM_INCLUDE}/${path} was not found. "
                        "On Debian or Ubuntu: apt-get install ${package} "
                        "(the make targets install it: tools/dependencies.txt lists what each needs)")
  endif()
  file(CREATE_LINK ${TKCELL_SYSTEM_INCLUDE}/${path} ${tkcell_header_links}/${name} SYMBOLIC)
endfunction()

tkcell_header_library(CLI CLI libcli11-dev)
tkcell_header_library(gemmi gemmi gemmi-dev)
tkcell_header_library(tao tao tao-pegtl-dev)
tkcell_header_library(nlohmann nlohmann nlohmann-json3-dev)
tkcell_header_library(Eigen eigen3/Eigen libeigen3-dev)
tkcell_header_library(unsupported eigen3/unsupported libeigen3-dev)

add_library(tkcell_header_libraries INTERFACE)
target_include_directories(tkcell_header_libraries SYSTEM INTERFACE ${tkcell_header_links})
