#include "ui/qt/qt_panel_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "device/data_folder.h"
#include "panel/control_ids.h"
#include "panel/desktop_viewer.h"
#include "panel/lcd_mirror.h"
#include "ui/qt/program_icon.h"

namespace {

constexpr int kFontPoints = 8;
const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The window's texts stack their lines with "\r\n".
QString MessageText(const std::string& text) { return FromUtf8(text).replace("\r\n", "\n"); }

QFont DialogFont() {
    QFont font("Sans Serif", kFontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRect ToQRect(const DialogRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// "bin Files (*.bin)|*.bin|All Files (*.*)|*.*||" as Qt's "bin Files (*.bin);;All Files (*)".
// A pattern "*.*" means every file, also those without a dot in their name.
QString QtFilter(const std::string& filter) {
    const QStringList parts = FromUtf8(filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString label = parts[i];
        const qsizetype open = label.lastIndexOf('(');
        if (open > 0 && label.endsWith(')')) label = label.left(open).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ').replace("*.*", "*");
        entries << label + " (" + patterns + ")";
    }
    return entries.join(";;");
}

// A push button whose caption wraps onto several lines, as the window's tall buttons need.
class PanelButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect textArea = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        painter.drawItemText(textArea, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(),
                             QPalette::ButtonText);
    }
};

// Swallows what the user does while a long action keeps the window painted: a click on "Lamp
// report" during the test must not start a second one when the first has ended.
class InputSwallower : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
            case QEvent::Close:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

// The LCD area. It keeps the last picture drawn into it, so covering the window does not
// lose it until the next poll.
class LcdSurface : public QWidget {
public:
    explicit LcdSurface(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(kLcdAreaX, kLcdAreaY, kLcdAreaWidth, kLcdAreaHeight);
        hide();
    }
    void Show(const LcdPicture& picture) {
        area_ = StretchLcd(picture);
        image_ = QImage(area_.data(), kLcdAreaWidth, kLcdAreaHeight, kLcdAreaWidth * 3, QImage::Format_RGB888);
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    std::vector<std::uint8_t> area_;
    QImage image_;
};

QtPanelWindow::QtPanelWindow(const WindowLayout& layout, const std::string& programFolder)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      layout_(layout) {
    setFont(DialogFont());
    const QFontMetrics metrics(font());
    units_ = {AverageCharWidth(metrics.horizontalAdvance(kAlphabet)), metrics.height()};

    setWindowTitle(layout.title);
    setWindowIcon(ProgramIcon());
    const DialogRect size = units_.ToPixels(layout.size);
    setFixedSize(size.width, size.height);

    for (const ControlEntry& entry : layout.controls) {
        QWidget* widget = MakeControl(entry, programFolder);
        widget->setGeometry(ToQRect(units_.ToPixels(entry.rect)));
        widget->setEnabled(entry.enabled);
        widget->setVisible(entry.shown);
        if (entry.id != kControlNone) controls_[entry.id] = widget;
    }
    lcd_ = new LcdSurface(this);

    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (events_) Dispatch([this] { events_->OnTimer(); });
    });
    // Any widget taking the focus ends the relay's turn, as a click on another control would.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != this) relaying_ = false;
    });
}

QWidget* QtPanelWindow::MakeControl(const ControlEntry& entry, const std::string& programFolder) {
    const QString caption = FromUtf8(entry.caption);
    const int id = entry.id;
    switch (entry.kind) {
        case ControlKind::Button: {
            auto* button = new PanelButton(caption, this);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(caption, this);
            connect(box, &QCheckBox::clicked, this, [this, id] { Command(id); });
            return box;
        }
        case ControlKind::StaticText: {
            // A static paints its own background, so its text stays readable where it comes
            // forward over the LCD.
            auto* label = new QLabel(caption, this);
            label->setAutoFillBackground(true);
            return label;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(this);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // A missing bitmap leaves the control empty.
            picture->setPixmap(QPixmap(FromUtf8(LogoPath(programFolder, entry.caption))));
            return picture;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(caption, this);
            connect(edit, &QLineEdit::textEdited, this, [this, id] { Command(id); });
            return edit;
        }
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(caption, this);
            // A frame is drawn around controls, never in front of them.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            group->lower();
            return group;
        }
    }
    return new QWidget(this);
}

void QtPanelWindow::Attach(PanelEvents& events) {
    events_ = &events;
    Dispatch([&] { events.OnCreate(); });
    show();
}

void QtPanelWindow::RunModal(PanelEvents& events) {
    Attach(events);
    exec();
    timer_.stop();
    events_ = nullptr;
}

QWidget* QtPanelWindow::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

void QtPanelWindow::Command(int controlId) {
    if (events_) Dispatch([&] { events_->OnCommand(controlId); });
}

void QtPanelWindow::Dispatch(const std::function<void()>& call) {
    ++dispatchDepth_;
    call();
    // The events a long action lets in to keep the window painted run their own dispatches;
    // only the outermost one ends the wait.
    if (--dispatchDepth_ == 0 && waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

void QtPanelWindow::ComeForward(QWidget* widget) {
    if (lcd_->isVisible() && widget->geometry().intersects(lcd_->geometry())) widget->raise();
}

void QtPanelWindow::SetCaption(int controlId, const std::string& text) {
    QWidget* widget = control(controlId);
    const QString caption = FromUtf8(text);
    if (Caption(controlId) == text) return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(caption);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(caption);
    }
    ComeForward(widget);
}

std::string QtPanelWindow::Caption(int controlId) const {
    QWidget* widget = control(controlId);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title().toStdString();
    return {};
}

void QtPanelWindow::SetEnabled(int controlId, bool enabled) {
    QWidget* widget = control(controlId);
    if (widget->isEnabled() == enabled) return;
    widget->setEnabled(enabled);
    ComeForward(widget);
}

bool QtPanelWindow::IsEnabled(int controlId) const { return control(controlId)->isEnabled(); }

void QtPanelWindow::SetChecked(int controlId, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(control(controlId))) box->setChecked(checked);
}

bool QtPanelWindow::IsChecked(int controlId) const {
    const auto* box = qobject_cast<QAbstractButton*>(control(controlId));
    return box && box->isChecked();
}

void QtPanelWindow::SetFocus(int controlId) {
    QWidget* widget = control(controlId);
    if (widget->isHidden()) {
        relay_ = qobject_cast<QLineEdit*>(widget);
        QWidget::setFocus(Qt::OtherFocusReason);
        relaying_ = relay_ != nullptr;
    } else {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void QtPanelWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool dialogKey = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
                           key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (!relaying_ || dialogKey) {
        QDialog::keyPressEvent(event);
        return;
    }
    // An edit ignores keys it does not use, and ignored keys travel to the parent: this
    // window. They end here.
    relaying_ = false;
    QCoreApplication::sendEvent(relay_, event);
    relaying_ = true;
    event->accept();
}

void QtPanelWindow::DrawLcd(const LcdPicture& picture) { lcd_->Show(picture); }

Rgb QtPanelWindow::BackgroundPixel() {
    const QColor colour = palette().color(QPalette::Window);
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

MessageAnswer QtPanelWindow::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                         MessageButtons buttons) {
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Information, FromUtf8(caption),
                    MessageText(text),
                    buttons == MessageButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No, this);
    // The user reads and answers under the normal cursor; the wait goes on once the box is closed.
    const bool waiting = waitCursor_;
    if (waiting) QGuiApplication::restoreOverrideCursor();
    const int answer = box.exec();
    if (waiting) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::string QtPanelWindow::ChooseOpenFile(const std::string& filter, const std::string& initialName) {
    // An initial name with a wildcard only says where to start.
    const QFileInfo initial(FromUtf8(initialName));
    const QString start = initial.fileName().contains('*') ? initial.path() : FromUtf8(initialName);
    return QFileDialog::getOpenFileName(this, QString(), start, QtFilter(filter)).toStdString();
}

void QtPanelWindow::ShowWaitCursor() {
    // Back to the arrow once the handler has returned (Dispatch).
    if (waitCursor_) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
}

void QtPanelWindow::Beep(int frequencyHz, int durationMs) { tones_.Play(frequencyHz, durationMs); }

void QtPanelWindow::StartTimer(int periodMs) { timer_.start(periodMs); }

void QtPanelWindow::StopTimer() { timer_.stop(); }

// Not QDesktopServices: it reports only that the desktop's handler was started, not that it
// found a viewer for the file.
bool QtPanelWindow::OpenInViewer(const std::string& path) { return OpenWithDesktopHandler(path); }

void QtPanelWindow::CloseWindow() { accept(); }

void QtPanelWindow::KeepPainted() {
    // Input is taken and dropped rather than left waiting: Qt would deliver it once the action
    // has ended.
    InputSwallower swallower;
    qApp->installEventFilter(&swallower);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&swallower);
}

void QtPanelWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    for (const MenuEntry& entry : layout_.menu) {
        menu.addAction(entry.caption, this, [this, id = entry.commandId] { Command(id); });
    }
    menu.addAction("&About OrbRemote...", this, &QtPanelWindow::ShowAbout);
    menu.exec(event->globalPos());
}

void QtPanelWindow::ShowAbout() {
    QDialog about(this);
    about.setWindowTitle("About OrbRemote");
    auto* icon = new QLabel(&about);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* text = new QLabel(layout_.aboutText, &about);
    auto* ok = new QPushButton("OK", &about);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(ok);
    auto* column = new QVBoxLayout(&about);
    column->addLayout(row);
    about.exec();
}
