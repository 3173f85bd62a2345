// Times a window program from its start to the first LCD picture on the X display, watching
// the display from outside:
//   first_frame PROGRAM [ARGS...]
// prints "window MS" when the program's window is first mapped and "lcd MS" once its LCD
// area shows only the LCD's two colours, both counted from the program's start, then ends the
// program and prints "cpu MS", the CPU time it had used. The program's own output is dropped.
// Exit status 1 when no picture came within 10 seconds.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "panel/lcd_mirror.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kGiveUpAfter = std::chrono::seconds(10);
// An LCD pixel as the window paints it: lit white, or unlit blue; 24-bit TrueColor.
constexpr std::uint32_t kLit = 0xFFFFFF;
constexpr std::uint32_t kUnlit = 0x0032FF;
constexpr std::uint32_t kRgbMask = 0xFFFFFF;

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <class Reply>
Owned<Reply> Own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// The program's window: a mapped child of the root large enough to hold the LCD area.
// Without a window manager the client area is the top-level window itself.
std::optional<xcb_window_t> FindWindow(xcb_connection_t* connection, xcb_window_t root) {
    const auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = Own(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        const auto geometry =
            Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            geometry->width >= kLcdAreaX + kLcdAreaWidth && geometry->height >= kLcdAreaY + kLcdAreaHeight) {
            return children[i];
        }
    }
    return std::nullopt;
}

// Whether every pixel of the given rows of the LCD area is an LCD colour.
bool ShowsLcd(xcb_connection_t* connection, xcb_window_t window, int rows) {
    const auto image =
        Own(xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, kLcdAreaX, kLcdAreaY,
                                              kLcdAreaWidth, static_cast<std::uint16_t>(rows), ~0u),
                                nullptr));
    if (!image) return false;
    const int length = xcb_get_image_data_length(image.get());
    if (length != kLcdAreaWidth * rows * 4) return false;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    for (int i = 0; i < kLcdAreaWidth * rows; ++i) {
        const std::uint32_t rgb = pixels[i] & kRgbMask;
        if (rgb != kLit && rgb != kUnlit) return false;
    }
    return true;
}

double MsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame PROGRAM [ARGS...]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const Steady::time_point start = Steady::now();
    const pid_t program = fork();
    if (program == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[1], argv + 1);
        std::perror("first_frame: exec");
        _exit(127);
    }
    int status = 1;
    std::optional<xcb_window_t> window;
    while (Steady::now() - start < kGiveUpAfter) {
        if (!window) {
            window = FindWindow(connection, root);
            if (window) std::printf("window %.1f\n", MsSince(start));
        }
        // One row of LCD pixels is cheap to read at every poll; the whole area confirms it.
        if (window && ShowsLcd(connection, *window, kLcdScale) && ShowsLcd(connection, *window, kLcdAreaHeight)) {
            std::printf("lcd %.1f\n", MsSince(start));
            status = 0;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(program, SIGKILL);
    rusage usage{};
    wait4(program, nullptr, 0, &usage);
    if (status == 0) {
        std::printf("cpu %.1f\n", (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    }
    xcb_disconnect(connection);
    return status;
}
