#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "panel/window_layout.h"

// A dialog template in memory, as a resource compiler would write it: the dialog's header with
// its 8-point "MS Sans Serif", then one item per control, each on a DWORD boundary.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, std::string_view title, const DialogRect& size);

    // atom: the predefined class, 0x0080 button, 0x0081 edit, 0x0082 static.
    void AddItem(DWORD style, WORD atom, int id, const DialogRect& rect, std::string_view caption);

    const DLGTEMPLATE* data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void AddText(std::string_view text);
    void AlignToDword();

    // WORDs from a vector's own allocation are DWORD aligned, as the template's start must be.
    std::vector<WORD> words_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

// The main window: the layout's title, size and every control of its table, shown, hidden,
// enabled or disabled as the table starts them.
DialogTemplate MainWindowTemplate(const WindowLayout& layout);
