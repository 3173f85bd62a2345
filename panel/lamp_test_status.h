#pragma once

#include <string>

#include "panel/panel_view.h"
#include "v21/lamp_test.h"

// A running lamp test as the window shows it: the status line tells the lamp, the step, the
// voltage and the time left, and the window stays painted through the waits. The line gets
// its text back when the test ends, also when it fails. Every report is passed on to the
// watcher, when there is one.
class LampTestStatusLine : public LampTestProgress {
public:
    LampTestStatusLine(PanelView& view, LampTestProgress* watcher);
    LampTestStatusLine(const LampTestStatusLine&) = delete;
    LampTestStatusLine& operator=(const LampTestStatusLine&) = delete;
    ~LampTestStatusLine() override;

    void StageBegins(const LampTestStatus& status) override;
    void Waiting(const LampTestStatus& status) override;

private:
    void Show(const LampTestStatus& status);

    PanelView& view_;
    LampTestProgress* watcher_;
    std::string statusBefore_;
};
