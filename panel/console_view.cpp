/*
 * Keeps the window's controls in a map from control ID to caption, enabled and checked flags,
 * seeded from the layout at construction. Setters create an entry for an ID the layout lacked,
 * while getters on an unknown ID give an empty caption or false without adding one. Message boxes
 * print at once and record whether a stop icon or error was seen; file dialogs drain the queued
 * paths front first.
 */
#include "panel/console_view.h"

#include <ostream>

#include "panel/desktop_viewer.h"

namespace {

// The face colour of a dialog; what a wiped LCD area would show on a screen.
constexpr Rgb kDialogFace{240, 240, 240};

}  // namespace

// Each layout control starts with its caption and enabled flag, unchecked; a later entry with the
// same ID replaces an earlier one.
ConsoleView::ConsoleView(const WindowLayout& layout, std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    for (const ControlEntry& entry : layout.controls) controls_[entry.id] = {entry.caption, entry.enabled, false};
}

// operator[] adds the control when the layout had none with this ID.
void ConsoleView::SetCaption(int controlId, const std::string& text) { controls_[controlId].caption = text; }
std::string ConsoleView::Caption(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? std::string() : found->second.caption;
}
void ConsoleView::SetEnabled(int controlId, bool enabled) { controls_[controlId].enabled = enabled; }
bool ConsoleView::IsEnabled(int controlId) const {
    const auto found = controls_.find(controlId);
    return found != controls_.end() && found->second.enabled;
}
void ConsoleView::SetChecked(int controlId, bool checked) { controls_[controlId].checked = checked; }
bool ConsoleView::IsChecked(int controlId) const {
    const auto found = controls_.find(controlId);
    return found != controls_.end() && found->second.checked;
}

Rgb ConsoleView::BackgroundPixel() { return kDialogFace; }

MessageAnswer ConsoleView::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                       MessageButtons buttons) {
    // Once set, stopShown_ stays true for every later message.
    stopShown_ = stopShown_ || icon == MessageIcon::Stop;
    out_ << caption << ": " << TerminalText(text) << "\n";
    out_.flush();
    // Only a box with just Ok returns Ok; any other buttons get Yes or No from answerYes_.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answerYes_ ? MessageAnswer::Yes : MessageAnswer::No;
}

void ConsoleView::ShowError(const std::string& text) {
    stopShown_ = true;
    err_ << TerminalText(text) << "\n";
    err_.flush();
    // Both streams are flushed, so this error and anything printed before it are out when the call
    // returns.
    out_.flush();
}

std::string ConsoleView::ChooseOpenFile(const std::string&, const std::string&) {
    // An empty queue gives an empty path, the cancelled dialog.
    if (files_.empty()) return {};
    std::string path = std::move(files_.front());
    files_.pop_front();
    return path;
}

bool ConsoleView::OpenInViewer(const std::string& path) {
    if (!openViewer_) {
        out_ << "viewer: " << path << "\n";
        out_.flush();
        return true;
    }
    return OpenWithDesktopHandler(path);
}

std::string TerminalText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a "\r" directly before "\n" is dropped; a lone "\r" stays. E.g. "a\r\nb\r\n"
        // becomes "a\nb\n", then "a\nb".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    // A text that ends in a line end already closes its last line.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
