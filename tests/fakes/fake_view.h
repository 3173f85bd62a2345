/*
 * Implements PanelWindow in memory. The constructor seeds one Control per layout entry, and the
 * control setters and getters go through that map, where at() throws for an id the layout lacks.
 * Each drawing, message, dialog, beep, timer and viewer call is appended to a public field the
 * test inspects. RunModal only calls OnCreate and then whileOpen, so a test drives the window's
 * events from that callback. The scripted answers and files queues are consumed from the front.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel_events.h"
#include "panel/window_layout.h"

// A screen that remembers every control's state and records every call the window's
// logic makes; message answers and chosen files are scripted.
class FakeView : public PanelWindow {
public:
    struct Control {
        std::string caption;
        bool enabled = false;
        bool checked = false;
    };
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct FileDialog {
        std::string filter;
        std::string initialName;
    };

    explicit FakeView(const WindowLayout& layout) {
        // Every control starts unchecked, whatever the layout says.
        for (const ControlEntry& entry : layout.controls) controls[entry.id] = {entry.caption, entry.enabled, false};
    }

    // Creates the window, lets whileOpen act on it, and closes it.
    void RunModal(PanelEvents& events) override {
        events.OnCreate();
        if (whileOpen) whileOpen(events);
    }

    void SetCaption(int id, const std::string& text) override { controls.at(id).caption = text; }
    std::string Caption(int id) const override { return controls.at(id).caption; }
    void SetEnabled(int id, bool enabled) override { controls.at(id).enabled = enabled; }
    bool IsEnabled(int id) const override { return controls.at(id).enabled; }
    void SetChecked(int id, bool checked) override { controls.at(id).checked = checked; }
    bool IsChecked(int id) const override { return controls.at(id).checked; }
    void SetFocus(int id) override { focus = id; }

    void DrawLcd(const LcdPicture& picture) override {
        lcd = picture;
        ++lcdDraws;
    }
    Rgb BackgroundPixel() override { return background; }

    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override {
        messages.push_back({text, caption, icon, buttons});
        // Runs before an answer is taken, so the callback can still queue or change answers and
        // fire events.
        if (duringMessage) duringMessage();
        // OK-only boxes return Ok without consuming a queued answer.
        if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
        if (answers.empty()) return MessageAnswer::No;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string ChooseOpenFile(const std::string& filter, const std::string& initialName) override {
        fileDialogs.push_back({filter, initialName});
        // An empty path stands for a cancelled dialog.
        if (files.empty()) return {};
        std::string path = files.front();
        files.pop_front();
        return path;
    }
    void ShowWaitCursor() override { ++waitCursors; }
    void Beep(int frequencyHz, int durationMs) override { beeps.emplace_back(frequencyHz, durationMs); }

    // Each start is appended, so restarts show in timerPeriods; StopTimer clears only
    // timerRunning.
    void StartTimer(int periodMs) override {
        timerRunning = true;
        timerPeriods.push_back(periodMs);
    }
    void StopTimer() override { timerRunning = false; }

    bool OpenInViewer(const std::string& path) override {
        viewed.push_back(path);
        // Set viewerWorks false to make opening in the viewer fail.
        return viewerWorks;
    }
    void CloseWindow() override { closed = true; }
    void KeepPainted() override { ++keptPainted; }

    std::function<void(PanelEvents&)> whileOpen;
    std::map<int, Control> controls;
    int focus = 0;
    LcdPicture lcd{};
    int lcdDraws = 0;
    // The colour BackgroundPixel returns unless a test changes it.
    Rgb background{212, 208, 200};
    std::vector<Message> messages;
    // Runs while a message box is open, as the screen's event loop would.
    std::function<void()> duringMessage;
    std::deque<MessageAnswer> answers;  // for Yes/No questions; No when empty
    std::vector<FileDialog> fileDialogs;
    std::deque<std::string> files;  // the files the user picks; cancelled when empty
    int waitCursors = 0;
    std::vector<std::pair<int, int>> beeps;
    bool timerRunning = false;
    std::vector<int> timerPeriods;
    std::vector<std::string> viewed;
    bool viewerWorks = true;
    bool closed = false;
    int keptPainted = 0;
};
