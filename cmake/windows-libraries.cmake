# The libraries of the layers below ui/ for the 32-bit Windows build, as imported targets of the
# names the Linux build links: Hpdf::hpdf (libharu, zlib after it) and pugixml::pugixml. Debian
# has no mingw-w64 package of either, so scripts/setup-windows builds both, static, from Debian's
# own source packages into ORB_WIN32_DEPS. Include this file before add_subdirectory(reports):
# reports/ then keeps these targets instead of looking for the build machine's libraries.

set(ORB_WIN32_DEPS "${CMAKE_SOURCE_DIR}/build/win32-deps/prefix" CACHE PATH
  "The prefix scripts/setup-windows installs libharu and pugixml for Windows into")

# The prefix lies outside the toolchain's root, under which the find commands would look for it.
function(orb_win32_dependency variable kind)
  if(kind STREQUAL "header")
    find_path(${variable} ${ARGN} PATHS "${ORB_WIN32_DEPS}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  else()
    find_library(${variable} NAMES ${ARGN} PATHS "${ORB_WIN32_DEPS}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  endif()
  if(NOT ${variable})
    message(FATAL_ERROR "libharu and pugixml for Windows are not in ${ORB_WIN32_DEPS}: run scripts/setup-windows")
  endif()
endfunction()
orb_win32_dependency(ORB_WIN32_HPDF_INCLUDE_DIR header hpdf.h)
# libharu 2.3.0's CMake build names its static library hpdfs.
orb_win32_dependency(ORB_WIN32_HPDF_LIBRARY library hpdfs hpdf)
orb_win32_dependency(ORB_WIN32_PUGIXML_INCLUDE_DIR header pugixml.hpp)
orb_win32_dependency(ORB_WIN32_PUGIXML_LIBRARY library pugixml)

# Debian's libz-mingw-w64-dev, in the toolchain's root. Named by its file: beside libz.a lies the
# import library of a zlib DLL, which the linker would take for -lz.
find_library(ORB_WIN32_ZLIB NAMES libz.a)
if(NOT ORB_WIN32_ZLIB)
  message(FATAL_ERROR "zlib for mingw-w64 is missing: run scripts/setup-windows")
endif()

add_library(Hpdf::hpdf STATIC IMPORTED GLOBAL)
set_target_properties(Hpdf::hpdf PROPERTIES
  IMPORTED_LOCATION "${ORB_WIN32_HPDF_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${ORB_WIN32_HPDF_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${ORB_WIN32_ZLIB}")

add_library(pugixml::pugixml STATIC IMPORTED GLOBAL)
set_target_properties(pugixml::pugixml PROPERTIES
  IMPORTED_LOCATION "${ORB_WIN32_PUGIXML_LIBRARY}"
  IMPORTED_LINK_INTERFACE_LANGUAGES CXX
  INTERFACE_INCLUDE_DIRECTORIES "${ORB_WIN32_PUGIXML_INCLUDE_DIR}")
