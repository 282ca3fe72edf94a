/*
 * Paints the editor's small icons in code: drawing-tool icons, command icons with a painted
 * fallback for a missing theme icon, colour-button icons, the object-kind images and line-width
 * samples. drawnIcon is the shared core: each picture is a painter callback in a 20 x 20 logical
 * space, rendered once at 1x and once at 2x into one QIcon. A common ink colour, accent colour and
 * round pen keep the pictures alike. The icon lists are indexed by position, so the order in which
 * pictures are appended is part of their meaning.
 */
#include "icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace editor::ui {

namespace {

using Drawing = std::function<void(QPainter&)>;

// Draws a 20 x 20 logical picture at 1x and 2x.
QIcon drawnIcon(const Drawing& draw, int size = 20) {
    // Each pass uses the device pixel ratio so the callback always paints in logical units: for
    // size 20 the pixmaps are 20 x 20 and 40 x 40 pixels, both covered by coordinates 0 to 20.
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        // Painting is finished before the pixmap is added to the icon.
        painter.end();
        // QIcon chooses between the two pixmaps by the screen's pixel ratio.
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kInk(45, 52, 64);
const QColor kAccent(38, 120, 210);

// Round caps and joins soften the ends of the short strokes at this small size.
QPen inkPen(qreal width = 1.6) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A closed pointer outline filled white with a thinner ink edge.
void drawArrow(QPainter& p) {
    QPainterPath path;
    path.moveTo(6, 3);
    path.lineTo(6, 16);
    path.lineTo(9.2, 12.8);
    path.lineTo(11.6, 17.6);
    path.lineTo(13.6, 16.6);
    path.lineTo(11.2, 12);
    path.lineTo(15.5, 12);
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// In paragraph mode the text is not drawn: four ruled lines at y = 5, 8.5, 12 and 15.5 stand for
// text, the last one shorter (ending at 11 instead of 17) like the end of a paragraph.
void drawLetter(QPainter& p, const QString& text, bool paragraph) {
    QFont font("DejaVu Serif");
    font.setPixelSize(paragraph ? 9 : 15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    if (!paragraph) {
        // The single letter is centred in the full 20 x 20 area.
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, text);
        return;
    }
    p.setPen(inkPen(1.3));
    for (int row = 0; row < 4; ++row) {
        const qreal y = 5 + row * 3.5;
        p.drawLine(QPointF(3, y), QPointF(row == 3 ? 11 : 17, y));
    }
}

} // namespace

// Callers index the result by position, and objectImageList takes entries 1 and 3, so inserting or
// reordering pictures here changes those too.
QList<QIcon> drawingToolIcons() {
    QList<QIcon> icons;
    icons << drawnIcon(drawArrow);
    icons << drawnIcon([](QPainter& p) { drawLetter(p, "A", false); });
    icons << drawnIcon([](QPainter& p) { drawLetter(p, {}, true); });
    icons << drawnIcon([](QPainter& p) {
        p.setPen(inkPen());
        p.setBrush(QColor(255, 214, 102));
        p.drawRect(QRectF(3.5, 5.5, 13, 9));
    });
    icons << drawnIcon([](QPainter& p) {
        p.setPen(inkPen());
        p.setBrush(QColor(130, 200, 250));
        p.drawEllipse(QRectF(3.5, 4.5, 13, 11));
    });
    icons << drawnIcon([](QPainter& p) {
        QPainterPath path;
        path.moveTo(3, 15);
        path.cubicTo(5, 4, 9, 18, 11, 8);
        path.cubicTo(12.5, 2, 16, 8, 17, 4);
        p.setPen(inkPen(1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    });
    icons << drawnIcon([](QPainter& p) {
        p.setPen(inkPen(2));
        p.drawLine(QPointF(4, 16), QPointF(16, 4));
    });
    icons << drawnIcon([](QPainter& p) {
        // A tipped paint bucket pouring.
        QPainterPath bucket;
        bucket.moveTo(4, 9);
        bucket.lineTo(10, 3);
        bucket.lineTo(16, 9);
        bucket.lineTo(10, 15);
        bucket.closeSubpath();
        p.setPen(inkPen(1.3));
        p.setBrush(QColor(235, 235, 240));
        p.drawPath(bucket);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(14.5, 11, 4, 6));
    });
    icons << drawnIcon([](QPainter& p) {
        p.setPen(inkPen(1.8));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: the arc starts at 60 degrees and spans 280,
        // leaving the gap where the arrow head is drawn.
        p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(14.8, 2.5);
        head.lineTo(15.5, 7.5);
        head.lineTo(10.8, 6);
        head.closeSubpath();
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawPath(head);
    });
    return icons;
}

QIcon commandIcon(const char* themeName, const char* fallback) {
    // A theme icon is preferred when a theme name is given and the current theme has it; otherwise
    // the fallback name picks a painted picture.
    if (themeName && QIcon::hasThemeIcon(themeName)) {
        return QIcon::fromTheme(themeName);
    }
    const QString name(fallback);
    // The picture is chosen by comparing the fallback name; a name that matches no branch gives an
    // icon that is wholly transparent.
    return drawnIcon([name](QPainter& p) {
        p.setPen(inkPen(1.3));
        if (name == "new") {
            QPainterPath sheet;
            sheet.moveTo(5, 2.5);
            sheet.lineTo(12, 2.5);
            sheet.lineTo(15.5, 6);
            sheet.lineTo(15.5, 17.5);
            sheet.lineTo(5, 17.5);
            sheet.closeSubpath();
            p.setBrush(Qt::white);
            p.drawPath(sheet);
            p.drawLine(QPointF(12, 2.5), QPointF(12, 6));
            p.drawLine(QPointF(12, 6), QPointF(15.5, 6));
        } else if (name == "open") {
            p.setBrush(QColor(250, 204, 92));
            p.drawRect(QRectF(2.5, 5.5, 15, 11));
            p.setBrush(QColor(255, 226, 140));
            QPainterPath flap;
            flap.moveTo(2.5, 16.5);
            flap.lineTo(5, 9);
            flap.lineTo(18.5, 9);
            flap.lineTo(17.5, 16.5);
            flap.closeSubpath();
            p.drawPath(flap);
        } else if (name == "save") {
            p.setBrush(kAccent);
            p.drawRoundedRect(QRectF(3, 3, 14, 14), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 3, 8, 5));
            p.drawRect(QRectF(5.5, 11, 9, 6));
        } else if (name == "send") {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 5.5, 15, 10));
            p.drawLine(QPointF(2.5, 5.5), QPointF(10, 11.5));
            p.drawLine(QPointF(17.5, 5.5), QPointF(10, 11.5));
        } else if (name == "print") {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 2.5, 8, 6));
            p.setBrush(QColor(190, 196, 206));
            p.drawRoundedRect(QRectF(2.5, 8, 15, 7), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 12.5, 8, 5));
        } else if (name == "undo") {
            p.setPen(inkPen(1.8));
            p.setBrush(Qt::NoBrush);
            QPainterPath arc;
            arc.moveTo(5, 8);
            arc.cubicTo(10, 3, 18, 6, 16, 13);
            p.drawPath(arc);
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            QPainterPath head;
            head.moveTo(2.5, 4.5);
            head.lineTo(8.5, 6.5);
            head.lineTo(4, 11);
            head.closeSubpath();
            p.drawPath(head);
        } else if (name == "bold" || name == "italic" || name == "underline") {
            QFont font("DejaVu Sans");
            font.setPixelSize(14);
            font.setBold(name == "bold");
            font.setItalic(name == "italic");
            font.setUnderline(name == "underline");
            p.setFont(font);
            p.setPen(kInk);
            // The first letter in upper case, in the matching style: "B" bold, "I" italic, "U"
            // underlined.
            p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, name.left(1).toUpper());
        } else if (name == "left" || name == "center" || name == "right") {
            for (int row = 0; row < 4; ++row) {
                // Rows alternate long (14) and short (9) lines.
                const qreal w = row % 2 ? 9 : 14;
                // Example: a 14 wide row starts at 3 for left, at 17 - 14 = 3 for right and at 10
                // - 7 = 3 for centre; a 9 wide row starts at 3, 8 and 5.5, so only the short rows
                // show the alignment.
                const qreal x = name == "left" ? 3 : name == "right" ? 17 - w : 10 - w / 2;
                p.drawLine(QPointF(x, 5 + row * 3.5), QPointF(x + w, 5 + row * 3.5));
            }
        } else if (name == "linewidth") {
            for (int row = 0; row < 3; ++row) {
                // Three lines of width 1, 2 and 3 at y = 5, 10 and 15; flat caps keep every line
                // the same length.
                p.setPen(QPen(kInk, 1 + row, Qt::SolidLine, Qt::FlatCap));
                p.drawLine(QPointF(3, 5 + row * 5), QPointF(17, 5 + row * 5));
            }
        } else if (name == "trash") {
            p.setBrush(QColor(200, 205, 214));
            QPainterPath can;
            can.moveTo(4.5, 6);
            can.lineTo(15.5, 6);
            can.lineTo(14.5, 18);
            can.lineTo(5.5, 18);
            can.closeSubpath();
            p.drawPath(can);
            p.drawLine(QPointF(3, 4.5), QPointF(17, 4.5));
            p.drawLine(QPointF(8, 2.5), QPointF(12, 2.5));
            for (qreal x : {8.0, 10.0, 12.0}) {
                p.drawLine(QPointF(x, 8.5), QPointF(x, 15.5));
            }
        } else if (name == "newperiod") {
            p.setBrush(QColor(225, 240, 255));
            p.drawRoundedRect(QRectF(2.5, 4.5, 15, 11), 2, 2);
            p.setPen(QPen(QColor(30, 140, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
        } else if (name == "prev" || name == "next") {
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            QPainterPath tri;
            // The two triangles are mirror images about x = 10.
            if (name == "prev") {
                tri.moveTo(14, 4);
                tri.lineTo(6, 10);
                tri.lineTo(14, 16);
            } else {
                tri.moveTo(6, 4);
                tri.lineTo(14, 10);
                tri.lineTo(6, 16);
            }
            tri.closeSubpath();
            p.drawPath(tri);
        }
    });
}

// The tool part (a bucket for fill, a pen for line) sits above a patch of the current colour along
// the bottom edge.
QIcon colourButtonIcon(bool fill, QColor colour) {
    return drawnIcon([fill, colour](QPainter& p) {
        p.setPen(inkPen(1.2));
        if (fill) {
            QPainterPath bucket;
            bucket.moveTo(5, 7);
            bucket.lineTo(10, 2);
            bucket.lineTo(15, 7);
            bucket.lineTo(10, 12);
            bucket.closeSubpath();
            p.setBrush(QColor(235, 235, 240));
            p.drawPath(bucket);
        } else {
            QPainterPath pen;
            pen.moveTo(5, 12);
            pen.lineTo(13, 3);
            pen.lineTo(15.5, 5.5);
            pen.lineTo(7.5, 14);
            pen.lineTo(4.5, 14.5);
            pen.closeSubpath();
            p.setBrush(QColor(235, 235, 240));
            p.drawPath(pen);
        }
        // The colour patch.
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.setBrush(colour);
        p.drawRect(QRectF(2.5, 15, 15, 4));
    });
}

// Each image's index is its place in the list, so entries must keep their positions.
QList<QIcon> objectImageList() {
    QList<QIcon> images;
    images << drawnIcon([](QPainter& p) { // background colour
        QLinearGradient g(0, 0, 20, 20);
        g.setColorAt(0, QColor(250, 250, 255));
        g.setColorAt(1, QColor(150, 190, 235));
        p.setPen(inkPen(1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 2, 2);
    });
    // Each call rebuilds all nine tool icons and keeps one of them.
    images << drawingToolIcons()[1];
    images << drawingToolIcons()[3];
    images << drawnIcon([](QPainter& p) { // period, picture
        p.setPen(inkPen(1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(2.5, 3.5, 15, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 190, 110));
        QPainterPath hill;
        hill.moveTo(3, 16);
        hill.lineTo(8, 9);
        hill.lineTo(12, 13);
        hill.lineTo(14, 11);
        hill.lineTo(17, 16);
        hill.closeSubpath();
        p.drawPath(hill);
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QRectF(12, 5, 3.5, 3.5));
    });
    images << drawnIcon([](QPainter& p) { // effect: a sparkle
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 170, 30));
        QPainterPath star;
        star.moveTo(10, 2);
        star.lineTo(12, 8);
        star.lineTo(18, 10);
        star.lineTo(12, 12);
        star.lineTo(10, 18);
        star.lineTo(8, 12);
        star.lineTo(2, 10);
        star.lineTo(8, 8);
        star.closeSubpath();
        p.drawPath(star);
    });
    // Two empty icons fill indexes 5 and 6, so the character image lands at index 7.
    images << QIcon() << QIcon();
    images << drawnIcon([](QPainter& p) { // character: a smiling face
        p.setPen(inkPen(1.1));
        p.setBrush(QColor(255, 214, 90));
        p.drawEllipse(QRectF(3, 3, 14, 14));
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(7, 7, 2, 2.4));
        p.drawEllipse(QRectF(11, 7, 2, 2.4));
        p.setPen(inkPen(1.1));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(6.5, 8, 7, 5.5), 200 * 16, 140 * 16);
    });
    return images;
}

QPixmap lineWidthPicture(int width) {
    // A 70 x 16 white sample with a black bar of the given width, 62 pixels long and centred
    // vertically.
    QPixmap pixmap(70, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // Integer division rounds the top down: width 4 gives top 6 (rows 6 to 9), width 3 also gives
    // top 6 (rows 6 to 8).
    const int top = (16 - width) / 2;
    painter.fillRect(QRect(4, top, 62, width), Qt::black);
    return pixmap;
}

} // namespace editor::ui
