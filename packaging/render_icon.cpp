// Saves the program icon, as the window draws it:
//   orb-render-icon FOLDER     FOLDER/NxN/apps/orbremote.png for every size the icon has, a
//                              freedesktop icon theme folder;
//   orb-render-icon FILE.ico   one Windows icon file holding every size, for the Windows programs'
//                              resources (scripts/make-icon).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <cstdio>

#include "ui/qt/program_icon.h"

namespace {

void PutLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

// An icon image as Windows reads it: a BITMAPINFOHEADER of twice the height (the colour rows
// and the mask), 32-bit blue, green, red, alpha rows from the bottom, then an all-clear mask,
// since the alpha channel says what is transparent.
QByteArray IconImage(const QImage& argb) {
    const int width = argb.width();
    const int height = argb.height();
    const int maskRowBytes = (width + 31) / 32 * 4;
    QByteArray image;
    PutLittleEndian(image, 40, 4);
    PutLittleEndian(image, width, 4);
    PutLittleEndian(image, 2 * height, 4);
    PutLittleEndian(image, 1, 2);   // planes
    PutLittleEndian(image, 32, 2);  // bits per pixel
    PutLittleEndian(image, 0, 4);   // no compression
    PutLittleEndian(image, width * height * 4 + maskRowBytes * height, 4);
    for (int i = 0; i < 4; ++i) PutLittleEndian(image, 0, 4);  // resolution, colours
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) PutLittleEndian(image, argb.pixel(x, y), 4);
    }
    image.append(QByteArray(maskRowBytes * height, '\0'));
    return image;
}

// An .ico file: its directory of images, one entry each, then the images.
QByteArray IcoFile(const QIcon& icon) {
    const QList<QSize> sizes = icon.availableSizes();
    QList<QByteArray> images;
    for (const QSize& size : sizes) {
        images << IconImage(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    }
    constexpr int kDirectoryBytes = 6;
    constexpr int kEntryBytes = 16;
    QByteArray file;
    PutLittleEndian(file, 0, 2);
    PutLittleEndian(file, 1, 2);  // an icon, not a cursor
    PutLittleEndian(file, sizes.size(), 2);
    std::uint32_t offset = kDirectoryBytes + kEntryBytes * sizes.size();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        PutLittleEndian(file, sizes[i].width() % 256, 1);  // 256 is written as 0
        PutLittleEndian(file, sizes[i].height() % 256, 1);
        PutLittleEndian(file, 0, 2);  // no palette
        PutLittleEndian(file, 1, 2);
        PutLittleEndian(file, 32, 2);
        PutLittleEndian(file, images[i].size(), 4);
        PutLittleEndian(file, offset, 4);
        offset += images[i].size();
    }
    for (const QByteArray& image : images) file.append(image);
    return file;
}

bool WriteThemeFolder(const QIcon& icon, const QString& root) {
    for (const QSize& size : icon.availableSizes()) {
        const QString folder = QString("%1/%2x%3/apps").arg(root).arg(size.width()).arg(size.height());
        const QString file = folder + "/orbremote.png";
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file)) {
            std::fprintf(stderr, "orb-render-icon: cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

bool WriteIcoFile(const QIcon& icon, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(IcoFile(icon)) < 0) {
        std::fprintf(stderr, "orb-render-icon: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orb-render-icon FOLDER | FILE.ico\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = ProgramIcon();
    return (target.endsWith(".ico") ? WriteIcoFile(icon, target) : WriteThemeFolder(icon, target)) ? 0 : 1;
}
