#pragma once

#include <span>
#include <string>

#include "device/edition.h"

// The main window as data, one table per program: the Qt layer builds the dialog from it,
// the logic takes from it what each control does and when it is enabled, and the tests
// check both against it.

class COrbRemoteDlg;

enum class ControlKind { Button, CheckBox, StaticText, Picture, Edit, GroupBox };

// How the booth's connection enables a control.
enum class Follows {
    Nothing,   // the connection leaves it as it is
    Panel,     // enabled only while connected with normal firmware
    Firmware,  // enabled while connected, also to the boot loader
    Offline,   // enabled whenever not connected with normal firmware; otherwise unchanged
};

// What a firmware download does to a control while it runs.
enum class InDownload { Kept, Taken };

enum class HandlerFrame {
    Full,        // read the controls, run the handler, write the controls back
    ActionOnly,  // the arrow keys touch no control
};

// What pressing a control, or choosing a menu entry, does in the window's logic.
struct ControlAction {
    using Handler = void (COrbRemoteDlg::*)();

    constexpr ControlAction() = default;
    // Not explicit, so that a table's row names the handler alone.
    constexpr ControlAction(Handler h, HandlerFrame f = HandlerFrame::Full) : handler(h), frame(f) {}

    Handler handler = nullptr;  // null: pressing it does nothing
    HandlerFrame frame = HandlerFrame::Full;
};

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
    Follows follows;
    InDownload inDownload;
    ControlAction press;
};

// What SetConnectionStatus writes in the status line in each state.
struct ConnectionTable {
    const char* booth;           // as the program names it
    const char* bootLoaderText;  // null for a window that knows no boot-loader state

    std::string ConnectedText() const { return booth + std::string(" is connected"); }
    // Also what orbctl prints when no booth answers.
    std::string NotConnectedText() const { return booth + std::string(" is not connected"); }
};

// An entry of the window's menu: choosing it is a command to the logic, as a button's press is.
struct MenuEntry {
    int commandId;
    const char* caption;
    ControlAction press;
};

struct WindowLayout {
    const char* title;
    DialogRect size;  // width and height only
    std::span<const ControlEntry> controls;
    ConnectionTable connection;
    const char* aboutText;            // the one line of the About box
    std::span<const MenuEntry> menu;  // above "About"

    const ControlEntry* Find(int controlId) const;
    // What the control or menu entry of this ID does; null for an ID the window lacks.
    const ControlAction* ActionOf(int commandId) const;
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
