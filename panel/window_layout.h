#pragma once

#include <span>
#include <string>

#include "device/edition.h"

// The main window as data: the Qt layer builds the dialog from it, the logic takes its
// connection table from it, and the tests check both against it. Each program has one.

enum class ControlKind { Button, CheckBox, StaticText, Picture, Edit, GroupBox };

// Position and size in dialog units.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DialogRect&) const = default;
};

struct ControlEntry {
    int id;  // kControlNone for a control nothing refers to
    ControlKind kind;
    const char* caption;  // for the picture: the bitmap's file name beside the program
    DialogRect rect;
    bool shown;
    bool enabled;
};

// What SetConnectionStatus writes in each state.
struct ConnectionTable {
    const char* connectedText;
    const char* bootLoaderText;  // null for a window that knows no boot-loader state
    const char* notConnectedText;
    // Enabled only while connected with normal firmware.
    std::span<const int> panelControls;
    // Enabled while connected, also to the boot loader.
    std::span<const int> firmwareControls;
    // Enabled whenever the booth is not connected with normal firmware; otherwise unchanged.
    std::span<const int> pictureControls;
};

// An entry of the window's menu: pressing it is a command to the logic, as a button's press is.
struct MenuEntry {
    int commandId;
    const char* caption;
};

struct WindowLayout {
    const char* title;
    DialogRect size;  // width and height only
    std::span<const ControlEntry> controls;
    ConnectionTable connection;
    const char* aboutText;            // the one line of the About box
    std::span<const MenuEntry> menu;  // above "About"

    const ControlEntry* Find(int controlId) const;
};

const WindowLayout& OrbRemoteLayout();
const WindowLayout& OrbRemote21Layout();
// The window of the edition's program.
const WindowLayout& LayoutOf(Edition edition);

// Pixels from dialog units, the way dialog templates convert them: x by a quarter of the
// font's average character width, y by an eighth of its height, each rounded.
struct DialogUnits {
    int averageCharWidth;
    int charHeight;

    DialogRect ToPixels(const DialogRect& units) const;
};

// The average character width as dialog templates measure it: the width of the 52 letters
// "A" to "Z" and "a" to "z" in whole pixels per pair of letters, halved rounding up.
int AverageCharWidth(int widthOfAlphabet);
