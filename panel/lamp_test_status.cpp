#include "panel/lamp_test_status.h"

#include "panel/control_ids.h"

LampTestStatusLine::LampTestStatusLine(PanelView& view, LampTestProgress* watcher)
    : view_(view), watcher_(watcher), statusBefore_(view.Caption(kControlStatus)) {}

LampTestStatusLine::~LampTestStatusLine() { view_.SetCaption(kControlStatus, statusBefore_); }

void LampTestStatusLine::Show(const LampTestStatus& status) {
    view_.SetCaption(kControlStatus, LampTestStatusText(status));
    // Painting lets the screen's event loop run, which ends a wait cursor; the test is not over.
    view_.ShowWaitCursor();
    view_.KeepPainted();
}

void LampTestStatusLine::StageBegins(const LampTestStatus& status) {
    Show(status);
    if (watcher_) watcher_->StageBegins(status);
}

void LampTestStatusLine::Waiting(const LampTestStatus& status) {
    Show(status);
    if (watcher_) watcher_->Waiting(status);
}
