# The 32-bit Windows build (preset win32): every layer below the window, the window on the Windows
# API (ui/win32) with OrbRemote.exe and OrbRemote21.exe, orbctl.exe and orb-bridge.exe, and a USB_DLL.dll that stands in for the maker's driver library so both can be
# tested under wine. Nothing of Qt.

# WSAPoll and BCrypt came with Vista; windows.h's min and max would shadow std::min and std::max;
# mingw-w64 has gmtime_r and localtime_r, when asked for them, and a printf family that formats
# as C's does (the reports' "%5.1f" must come out the same on both systems).
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX _POSIX_THREAD_SAFE_FUNCTIONS=200112L
                        __USE_MINGW_ANSI_STDIO=1)
# Floating point in SSE registers, as on 64-bit Linux: the x87 unit's wider intermediates would
# move a fitted slope's last digit, and every PC a booth hangs on has SSE2.
add_compile_options(-msse2 -mfpmath=sse)

# Header-only libraries of the build machine, each through a folder that holds only it, so that
# the cross-compiler never searches the build machine's /usr/include with its glibc headers.
function(orb_host_headers target header)
  string(REGEX REPLACE "/.*" "" top "${header}")
  find_path(ORB_HOST_${top} ${header} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(found "${ORB_HOST_${top}}")
  set(root "${CMAKE_BINARY_DIR}/host-headers/${top}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${found}/${top}" "${root}/${top}" SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${root}")
endfunction()
orb_host_headers(nlohmann_json::nlohmann_json nlohmann/json.hpp)
orb_host_headers(CLI11::CLI11 CLI/CLI.hpp)
# asio's Windows half takes its sockets from Winsock and AcceptEx from mswsock.
orb_host_headers(asio::asio asio/version.hpp)
set_property(TARGET asio::asio APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 mswsock)

add_subdirectory(protocol)
add_subdirectory(sim)
add_subdirectory(bridge)
add_subdirectory(usbdll)
add_subdirectory(device)
add_subdirectory(firmware)
add_subdirectory(settings)
include(cmake/windows-libraries.cmake)
add_subdirectory(reports)
add_subdirectory(v21)
add_subdirectory(panel)
add_subdirectory(ui/win32)
add_subdirectory(apps)

enable_testing()
add_subdirectory(tests/windows)
