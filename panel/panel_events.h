#pragma once

#include "panel/panel_view.h"

// What the screen reports to the window's logic.
class PanelEvents {
public:
    virtual ~PanelEvents() = default;
    // The window exists and is about to be shown.
    virtual void OnCreate() = 0;
    // A button or check box was pressed, or the text of an edit field was changed by the user.
    virtual void OnCommand(int controlId) = 0;
    // The timer started with PanelView::StartTimer is due.
    virtual void OnTimer() = 0;
};

// A view that can be the program's main window.
class PanelWindow : public PanelView {
public:
    // Shows the window and returns when it has been closed.
    virtual void RunModal(PanelEvents& events) = 0;
};
