/*
 * Tests the Qt panel window against the OrbRemote layouts: control geometry converted from dialog
 * units, keys that soft keys relay to a scripted booth, the wait cursor during long actions and
 * message boxes, the context menu, LCD painting and its overlap with the status text, and the tone
 * player. Some tests attach small PanelEvents doubles that record what they are called with.
 * LiveWindow instead wires the real COrbRemoteDlg to a ScriptedBooth. Menus and message boxes are
 * handled from a zero-delay QTimer, which fires inside their own event loops while the call that
 * opened them is still blocked.
 */
#include "ui/qt/qt_panel_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "panel/control_ids.h"
#include "panel/lcd_mirror.h"
#include "panel/orb_remote_dlg.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"
#include "ui/qt/tone_player.h"

namespace {

// Requests whose answers LiveWindow scripts on the booth.
constexpr std::uint16_t kGetFirmwareId = 0x7701;
constexpr std::uint16_t kGetLcdData = 0x780E;

QRect ToQRect(const DialogRect& r) { return QRect(r.x, r.y, r.width, r.height); }

TEST(QtPanelWindow, EveryControlSitsAtItsConvertedRectangle) {
    QtPanelWindow window(OrbRemoteLayout(), "/nonexistent/");
    const DialogUnits& units = window.units();
    EXPECT_EQ(units.charHeight, QFontMetrics(window.font()).height());
    EXPECT_EQ(window.font().pointSize(), 8);
    EXPECT_EQ(window.size(), ToQRect(units.ToPixels(OrbRemoteLayout().size)).size());
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_EQ(window.windowTitle().toStdString(), OrbRemoteLayout().title);
    for (const ControlEntry& entry : OrbRemoteLayout().controls) {
        // Entries without an id have no widget to look up.
        if (entry.id == kControlNone) continue;
        SCOPED_TRACE(entry.id);
        const QWidget* control = window.control(entry.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), ToQRect(units.ToPixels(entry.rect)));
        EXPECT_EQ(control->isHidden(), !entry.shown);
        EXPECT_EQ(control->isEnabled(), entry.enabled);
        if (entry.kind != ControlKind::Picture) {
            EXPECT_EQ(window.Caption(entry.id), entry.caption);
        }
    }
}

// The real dialog over a scripted booth whose LCD has one lit pixel, at row 0, column 0.
struct LiveWindow {
    // The answers are scripted before Attach, so they are in place for the dialog's first
    // requests.
    LiveWindow() {
        booth.Answer(kGetFirmwareId, {std::vector<std::uint8_t>{'O', 'R', 'B', 0}});
        std::vector<std::uint8_t> lcd(1920, 0);
        lcd[0] = 0x80;
        booth.Answer(kGetLcdData, {lcd});
        window.Attach(dialog);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Waits up to 2000 ms for the dialog to show the LCD, so each test starts from a drawn
        // display.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isLcdShown; }, 2000));
    }
    // Typing goes wherever the keyboard focus is.
    void Type(char c) {
        // Falls back to the window when no widget has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, c);
    }

    ScriptedBooth booth;
    FakeClock clock;
    // booth and clock are declared first, so they are built before the window and dialog that use
    // them and destroyed after.
    QtPanelWindow window{OrbRemoteLayout(), "/nonexistent/"};
    COrbRemoteDlg dialog{booth, clock, Edition::OrbRemote, window, OrbRemoteLayout(), "/nonexistent/OrbRemote"};
};

TEST(QtPanelWindow, PressingF1SendsItsKeyAndThenTypingReachesTheBooth) {
    LiveWindow live;
    EXPECT_EQ(live.window.Caption(kControlStatus), "ORB-LB is connected");
    live.Type('x');
    // The relay starts only after a soft key is pressed.
    EXPECT_TRUE(live.booth.KeyEvents().empty()) << "typing before a soft key goes nowhere";

    QTest::mouseClick(live.window.control(kControlF1), Qt::LeftButton);
    EXPECT_EQ(live.booth.KeyEvents(), std::vector<std::uint16_t>{1});
    live.Type('a');
    EXPECT_EQ(live.booth.KeyEvents(), (std::vector<std::uint16_t>{1, 'a'}));

    // Another control takes the keyboard from the relay.
    QTest::mouseClick(live.window.control(kControlUp), Qt::LeftButton);
    live.Type('b');
    // The Up button sends its own key 6, and the 'b' typed after it is not relayed.
    EXPECT_EQ(live.booth.KeyEvents(), (std::vector<std::uint16_t>{1, 'a', 6}));
}

// A long action (the firmware download) keeps the window painted between its steps; the
// wait cursor it showed must stay through them, poll ticks included, until it returns.
TEST(QtPanelWindow, WaitCursorLastsUntilTheLongActionEnds) {
    struct LongAction : PanelEvents {
        explicit LongAction(QtPanelWindow& w) : window(w) {}
        // A 1 ms poll timer, so ticks come due during each step's wait.
        void OnCreate() override { window.StartTimer(1); }
        void OnTimer() override { ++ticks; }
        void OnCommand(int) override {
            window.ShowWaitCursor();
            for (int step = 0; step < 5; ++step) {
                QTest::qWait(5);  // the poll timer comes due while the step runs
                window.KeepPainted();
                waitDuringSteps.push_back(QGuiApplication::overrideCursor() != nullptr);
            }
        }
        QtPanelWindow& window;
        int ticks = 0;
        std::vector<bool> waitDuringSteps;
    };
    QtPanelWindow window(OrbRemoteLayout(), "/nonexistent/");
    LongAction action(window);
    window.Attach(action);
    QTest::mouseClick(window.control(kControlFirmwareDownload), Qt::LeftButton);
    EXPECT_EQ(action.waitDuringSteps, std::vector<bool>(5, true));
    EXPECT_GT(action.ticks, 0) << "the steps let the poll's ticks in";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A question asked in the middle of a long action (the restore's, after the backup) waits for
// the user under the normal cursor; the wait cursor is back for the work that follows.
TEST(QtPanelWindow, AMessageBoxIsShownUnderTheNormalCursor) {
    struct AskingAction : PanelEvents {
        explicit AskingAction(QtPanelWindow& w) : window(w) {}
        void OnCreate() override {}
        void OnTimer() override {}
        void OnCommand(int) override {
            window.ShowWaitCursor();
            // Fires inside the message box's modal loop: it records the cursor there and then
            // answers Yes.
            QTimer::singleShot(0, [this] {
                waitWhileAsked = QGuiApplication::overrideCursor() != nullptr;
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->done(QMessageBox::Yes);
            });
            answer = window.ShowMessage("CONTINUE ?", "ORB-LB", MessageIcon::Information, MessageButtons::YesNo);
            waitAfterwards = QGuiApplication::overrideCursor() != nullptr;
        }
        QtPanelWindow& window;
        // Starts true, so the test fails if the timer callback never runs.
        bool waitWhileAsked = true;
        bool waitAfterwards = false;
        MessageAnswer answer = MessageAnswer::No;
    };
    QtPanelWindow window(OrbRemoteLayout(), "/nonexistent/");
    AskingAction action(window);
    window.Attach(action);
    QTest::mouseClick(window.control(kControlFirmwareDownload), Qt::LeftButton);
    EXPECT_EQ(action.answer, MessageAnswer::Yes);
    EXPECT_FALSE(action.waitWhileAsked);
    EXPECT_TRUE(action.waitAfterwards);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The window's menu lists its layout's entries above "About"; choosing one is a command.
TEST(QtPanelWindow, MenuEntryIsACommandToTheLogic) {
    struct Commands : PanelEvents {
        void OnCreate() override {}
        void OnTimer() override {}
        void OnCommand(int id) override { ids.push_back(id); }
        std::vector<int> ids;
    };
    for (const WindowLayout* layout : {&OrbRemoteLayout(), &OrbRemote21Layout()}) {
        SCOPED_TRACE(layout->aboutText);
        QtPanelWindow window(*layout, "/nonexistent/");
        Commands commands;
        window.Attach(commands);
        QStringList captions;
        // The popup blocks inside sendEvent; this callback runs in its loop, reads the entries and
        // closes it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) captions << action->text();
            // Triggers the first entry only when there is one besides About.
            if (captions.size() > 1) menu->actions().front()->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&window, &event);
        if (layout == &OrbRemoteLayout()) {
            EXPECT_EQ(captions, QStringList({"Lamp history", "&About OrbRemote..."}));
            EXPECT_EQ(commands.ids, std::vector<int>{kCommandLampHistory});
        } else {
            EXPECT_EQ(captions, QStringList({"&About OrbRemote..."}));
            EXPECT_TRUE(commands.ids.empty());
        }
    }
}

TEST(QtPanelWindow, LcdIsPaintedStretchedAtTenTen) {
    LiveWindow live;
    // The pixel at row 0, column 0 is painted as a white 3 by 3 block from (10,10) to (12,12). The
    // unlit colour reaches (729,201) but not (730,202), an area 720 by 192 screen pixels, or 240
    // by 64 at three screen pixels per LCD pixel.
    const QImage shot = live.window.grab().toImage();
    for (int y = 10; y <= 12; ++y) {
        for (int x = 10; x <= 12; ++x) EXPECT_EQ(shot.pixelColor(x, y), QColor(255, 255, 255)) << x << "," << y;
    }
    EXPECT_EQ(shot.pixelColor(13, 13), QColor(0, 50, 255));
    EXPECT_EQ(shot.pixelColor(729, 201), QColor(0, 50, 255));
    EXPECT_NE(shot.pixelColor(730, 202), QColor(0, 50, 255));
}

// A click while a long action keeps the window painted is dropped, not delivered afterwards.
TEST(QtPanelWindow, KeepingPaintedDropsTheUsersInput) {
    LiveWindow live;
    QWidget* f2 = live.window.control(kControlF1 + 1);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(f2, new QMouseEvent(type, QPointF(5, 5), f2->mapToGlobal(QPointF(5, 5)),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    }
    // The posted press and release are pending when KeepPainted runs; the processEvents after it
    // shows they were dropped rather than queued.
    live.window.KeepPainted();
    QCoreApplication::processEvents();
    EXPECT_TRUE(live.booth.KeyEvents().empty());
    EXPECT_TRUE(live.window.isVisible());
}

// The LCD is drawn over the status text; a status that changes later shows over the LCD area,
// as the lost link's "not connected" must after the wipe.
TEST(QtPanelWindow, StatusChangedAfterTheLcdShowsInFrontOfIt) {
    QtPanelWindow window(OrbRemoteLayout(), "/nonexistent/");
    window.show();
    LcdPicture blue;
    // Fills every RGB triple with the same colour, so any pixel that differs in the status area is
    // text drawn over it.
    for (std::size_t i = 0; i < blue.size(); i += 3) {
        blue[i] = 0;
        blue[i + 1] = 50;
        blue[i + 2] = 255;
    }
    const QRect status = window.control(kControlStatus)->geometry();
    const auto statusAreaIsAllBlue = [&] {
        const QImage shot = window.grab(status).toImage();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixelColor(x, y) != QColor(0, 50, 255)) return false;
            }
        }
        return true;
    };
    window.DrawLcd(blue);
    EXPECT_TRUE(statusAreaIsAllBlue());
    window.SetCaption(kControlStatus, "ORB-LB is not connected");
    // Changing the caption after the LCD puts the status text in front of the picture.
    EXPECT_FALSE(statusAreaIsAllBlue());
    window.DrawLcd(blue);
    EXPECT_TRUE(statusAreaIsAllBlue()) << "the next picture covers it again";
}

TEST(TonePlayer, PlaysWhereThereIsADeviceAndIsSilentElsewhere) {
    // The "null" device accepts a tone, while a device that does not exist makes Play report
    // failure.
    EXPECT_TRUE(TonePlayer("null").Play(1000, 20));
    EXPECT_FALSE(TonePlayer("no-such-device").Play(1000, 20));
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs this binary without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
