/*
 * Paints the program's icon with QPainter at six pixel sizes and puts each one into a single
 * QIcon.
 */
#include "ui/qt/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every shape below is placed on a 32-unit grid, so at size 16 the scale is 0.5.
    painter.scale(size / 32.0, size / 32.0);
    // The cabinet, lit from above.
    painter.setPen(QPen(QColor(40, 40, 48), 1));
    painter.setBrush(QColor(90, 94, 104));
    painter.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 160));
    painter.drawRect(QRectF(6, 5, 20, 3));
    // The LCD: white writing on blue.
    painter.setBrush(QColor(0, 50, 255));
    painter.drawRect(QRectF(6, 11, 20, 10));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(8, 13, 11, 2));
    painter.drawRect(QRectF(8, 17, 7, 2));
    // Soft keys.
    painter.setBrush(QColor(220, 220, 224));
    // The keys sit 4.2 units apart, so the fifth spans 22.8 to 25.8, inside the LCD's right edge
    // at 26.
    for (int key = 0; key < 5; ++key) painter.drawRect(QRectF(6 + key * 4.2, 24, 3, 2.5));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
    return icon;
}
