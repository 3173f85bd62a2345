// Saves the program icon, as the window draws it, into a freedesktop icon theme folder:
// orb-render-icon FOLDER writes FOLDER/NxN/apps/orbremote.png for every size the icon has.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "ui/qt/program_icon.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orb-render-icon FOLDER\n");
        return 2;
    }
    const QIcon icon = ProgramIcon();
    for (const QSize& size : icon.availableSizes()) {
        const QString folder = QString("%1/%2x%3/apps").arg(argv[1]).arg(size.width()).arg(size.height());
        const QString file = folder + "/orbremote.png";
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file)) {
            std::fprintf(stderr, "orb-render-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
