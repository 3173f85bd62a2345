/*
 * Builds a Windows dialog template in memory as a vector of WORDs. The constructor writes the
 * header, title and font; each AddItem appends one control and raises the item count in the
 * header. MainWindowTemplate turns a window layout into such a template, with one item per control
 * entry.
 */
#include "ui/win32/dialog_template.h"

#include "protocol/wide_text.h"

namespace {

constexpr WORD kFontPoints = 8;
constexpr const char* kFontName = "MS Sans Serif";

// The template's count of items sits at this WORD of its header.
constexpr std::size_t kItemCountAt = 4;

// Holds the style bits and the predefined class atom that a control kind is created with.
struct ControlClass {
    DWORD style;
    WORD atom;
};

ControlClass ClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            // The tall buttons wrap their captions.
            return {BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, kButtonAtom};
        case ControlKind::CheckBox:
            return {BS_AUTOCHECKBOX | WS_TABSTOP, kButtonAtom};
        case ControlKind::StaticText:
            // The status line shows the booth's texts, whose '&' is no mnemonic.
            return {SS_LEFT | SS_NOPREFIX, kStaticAtom};
        case ControlKind::Picture:
            return {SS_BITMAP, kStaticAtom};
        case ControlKind::Edit:
            return {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kEditAtom};
        case ControlKind::GroupBox:
            return {BS_GROUPBOX, kButtonAtom};
    }
    return {0, kStaticAtom};
}

}  // namespace

DialogTemplate::DialogTemplate(DWORD style, std::string_view title, const DialogRect& size) {
    // Style and extended style take two WORDs each, low half first, which puts the item count at
    // WORD 4. DS_SETFONT is required because the header ends with a point size and a face name.
    words_ = {LOWORD(style | DS_SETFONT),
              HIWORD(style | DS_SETFONT),
              0,
              0,  // extended style
              0,  // items, counted by AddItem
              static_cast<WORD>(size.x),
              static_cast<WORD>(size.y),
              static_cast<WORD>(size.width),
              static_cast<WORD>(size.height),
              0,   // no menu
              0};  // the dialog class
    AddText(title);
    words_.push_back(kFontPoints);
    AddText(kFontName);
}

void DialogTemplate::AddItem(DWORD style, WORD atom, int id, const DialogRect& rect, std::string_view caption) {
    // Each item must start on a DWORD boundary. The vector's start is aligned, so an even WORD
    // count means the next item is aligned.
    AlignToDword();
    words_.insert(words_.end(),
                  {LOWORD(style), HIWORD(style), 0, 0, static_cast<WORD>(rect.x), static_cast<WORD>(rect.y),
                   static_cast<WORD>(rect.width), static_cast<WORD>(rect.height), static_cast<WORD>(id), 0xFFFF, atom});
    AddText(caption);
    words_.push_back(0);  // no creation data
    ++words_[kItemCountAt];
}

void DialogTemplate::AddText(std::string_view text) {
    const std::wstring wide = Wide(text);
    words_.insert(words_.end(), wide.begin(), wide.end());
    // Template strings end with a zero WORD, so an empty caption is just that single zero.
    words_.push_back(0);
}

void DialogTemplate::AlignToDword() {
    if (words_.size() % 2 != 0) words_.push_back(0);
}

DialogTemplate MainWindowTemplate(const WindowLayout& layout) {
    DialogTemplate dialog(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, layout.title,
                          layout.size);
    for (const ControlEntry& entry : layout.controls) {
        const ControlClass control = ClassOf(entry.kind);
        // WS_CHILD is set on every item, and the layout's flags add visibility and disabled state.
        const DWORD style =
            WS_CHILD | control.style | (entry.shown ? WS_VISIBLE : 0) | (entry.enabled ? 0 : WS_DISABLED);
        // A picture's caption names its bitmap, which the window loads itself.
        dialog.AddItem(style, control.atom, entry.id, entry.rect,
                       entry.kind == ControlKind::Picture ? "" : entry.caption);
    }
    return dialog;
}
