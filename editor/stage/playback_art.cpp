/*
 * Draws the playback bar's pictures in code: the bar background, the play and stop pair, the scan
 * buttons, the flip panel at several shutter widths, the counter's LED box, digits and play
 * arrows, and the effect, sound and music indicators. Each public function returns a new pixmap
 * from picture(), which hands a painter in logical pixels to a drawing lambda. The button helper
 * gives the shared rounded gradient face, pressed or raised, and segments draws a digit from a bit
 * mask.
 */
#include "playback_art.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace editor::stage::art {

namespace {

// Shared colours: the bar gradient's ends, the glyph ink, lit LED segments and arrows, and the
// green of the lit play glyph, lamp and sound box.
const QColor kBarTop(236, 238, 242);
const QColor kBarBottom(204, 208, 216);
const QColor kInk(48, 54, 66);
const QColor kLedOn(255, 170, 40);
const QColor kGreen(52, 190, 90);

// The pixmap is made at the screen's device pixel ratio (at least 1, and 1 without an application
// object) so the logical size stays sharp; 69 x 33 at ratio 2 is 138 x 66 device pixels. The
// transparent fill lets rounded corners show what lies behind.
QPixmap picture(int w, int h, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = std::max<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(int(w * ratio), int(h * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

// A pressed face is darker at the top than at the bottom, so it looks sunk. The half-pixel offsets
// used by callers put the 1 px outline on pixel centres.
void button(QPainter& p, const QRectF& r, bool down) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, down ? QColor(178, 184, 196) : QColor(252, 252, 254));
    g.setColorAt(1, down ? QColor(212, 216, 224) : QColor(214, 218, 226));
    p.setPen(QPen(QColor(130, 136, 150), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
}

// The play and stop button pair: the stop half is x 0 ... 30.
QPixmap playButton(bool playDown, bool stopDown, bool lit) {
    // Stop face 30 px wide from x 0.5, play face 37 px from 31.5; each glyph shifts 1 px right and
    // down while its face is pressed, and the lamp at x 61 ... 65 turns green with the play
    // triangle when lit.
    return picture(69, 33, [=](QPainter& p) {
        button(p, QRectF(0.5, 0.5, 30, 32), stopDown);
        button(p, QRectF(31.5, 0.5, 37, 32), playDown);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        const qreal s = stopDown ? 1 : 0;
        p.drawRoundedRect(QRectF(9.5 + s, 10.5 + s, 12, 12), 1.5, 1.5);
        QPainterPath play;
        const qreal d = playDown ? 1 : 0;
        play.moveTo(43 + d, 9 + d);
        play.lineTo(56 + d, 16.5 + d);
        play.lineTo(43 + d, 24 + d);
        play.closeSubpath();
        p.setBrush(lit ? kGreen : kInk);
        p.drawPath(play);
        // The lamp.
        p.setBrush(lit ? kGreen : QColor(150, 156, 168));
        p.drawEllipse(QRectF(61, 4, 4, 4));
    });
}

// Two 37 x 12 faces 2 px apart, each with two triangles 6 px apart: rewind's point left, forward's
// right, and a pressed face shifts its triangles 1 px right.
QPixmap scanButtons(bool rewind, bool forward) {
    return picture(77, 13, [=](QPainter& p) {
        button(p, QRectF(0.5, 0.5, 37, 12), rewind);
        button(p, QRectF(39.5, 0.5, 37, 12), forward);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int i = 0; i < 2; ++i) {
            QPainterPath back;
            back.moveTo(19 - i * 6 + (rewind ? 1 : 0), 3);
            back.lineTo(13 - i * 6 + (rewind ? 1 : 0), 6.5);
            back.lineTo(19 - i * 6 + (rewind ? 1 : 0), 10);
            back.closeSubpath();
            p.drawPath(back);
            QPainterPath ahead;
            ahead.moveTo(52 + i * 6 + (forward ? 1 : 0), 3);
            ahead.lineTo(58 + i * 6 + (forward ? 1 : 0), 6.5);
            ahead.lineTo(52 + i * 6 + (forward ? 1 : 0), 10);
            ahead.closeSubpath();
            p.drawPath(ahead);
        }
    });
}

// The panel: a recessed tray with the flip knob (x 6 ... 49, y 9 ... 24); `shutter` of
// the tray's width (0 ... 1) is covered by a sliding shutter from the right.
QPixmap panel(qreal shutter) {
    // The blade width is 176 px times shutter, leaving the knob's 54 px uncovered; with shutter
    // 0.5, w is 88 and the blade spans x 141.5 ... 227.5, grooved every 6 px from 147.5 to 219.5.
    // A shutter of 0 draws no blade.
    return picture(230, 35, [=](QPainter& p) {
        QLinearGradient tray(0, 0, 0, 35);
        tray.setColorAt(0, QColor(170, 176, 188));
        tray.setColorAt(1, QColor(210, 214, 222));
        p.setPen(QPen(QColor(120, 126, 140), 1));
        p.setBrush(tray);
        p.drawRoundedRect(QRectF(0.5, 0.5, 229, 34), 7, 7);
        button(p, QRectF(6.5, 9.5, 42, 15), false);
        p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(18, 17), QPointF(37, 17));
        p.drawLine(QPointF(32, 13.5), QPointF(37, 17));
        p.drawLine(QPointF(32, 20.5), QPointF(37, 17));
        if (shutter > 0) {
            const qreal w = (230 - 54) * shutter;
            QLinearGradient blade(0, 0, 0, 35);
            blade.setColorAt(0, QColor(236, 238, 242));
            blade.setColorAt(1, QColor(196, 200, 210));
            p.setBrush(blade);
            p.setPen(QPen(QColor(130, 136, 150), 1));
            p.drawRoundedRect(QRectF(229.5 - w, 2.5, w - 2, 30), 4, 4);
            p.setPen(QPen(QColor(160, 166, 178), 1));
            for (qreal x = 229.5 - w + 6; x < 225; x += 6) {
                p.drawLine(QPointF(x, 7), QPointF(x, 28));
            }
        }
    });
}

// A seven-segment digit.
void segments(QPainter& p, int d, const QRectF& r, const QColor& on) {
    // Bit i of the entry for d % 10 lights seg[i]; unlit segments are drawn in a dim brown.
    static const int kMask[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int mask = kMask[d % 10];
    // Segments sit 2 px inside the given rectangle and stop 1 px short at each end so neighbours
    // do not touch.
    const qreal l = r.left() + 2, rt = r.right() - 2, t = r.top() + 2, b = r.bottom() - 2;
    const qreal m = (t + b) / 2;
    // seg holds, in order: top, upper right, lower right, bottom, lower left, upper left and
    // middle.
    const QLineF seg[7] = {{l + 1, t, rt - 1, t}, {rt, t + 1, rt, m - 1}, {rt, m + 1, rt, b - 1},
                           {l + 1, b, rt - 1, b}, {l, m + 1, l, b - 1},   {l, t + 1, l, m - 1},
                           {l + 1, m, rt - 1, m}};
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen((mask >> i) & 1 ? on : QColor(60, 40, 20), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(seg[i]);
    }
}

} // namespace

// The 642 x 45 bar background: a vertical gradient with a 1 px darker line along its top edge.
QPixmap plabackBar() {
    return picture(642, 45, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 45);
        g.setColorAt(0, kBarTop);
        g.setColorAt(1, kBarBottom);
        p.fillRect(QRectF(0, 0, 642, 45), g);
        p.setPen(QColor(150, 156, 168));
        p.drawLine(QPointF(0, 0.5), QPointF(642, 0.5));
    });
}

// playAllUp and playUnlit draw the same picture; playDown presses play and lights it, stopDown
// presses stop and leaves it unlit.
QPixmap playAllUp() {
    return playButton(false, false, false);
}
QPixmap playUnlit() {
    return playButton(false, false, false);
}
QPixmap playDown() {
    return playButton(true, false, true);
}
QPixmap stopDown() {
    return playButton(false, true, false);
}
QPixmap scanAllUp() {
    return scanButtons(false, false);
}
QPixmap rewindDown() {
    return scanButtons(true, false);
}
QPixmap forwardDown() {
    return scanButtons(false, true);
}
// The flip pictures differ only in shutter width: flip0 none, flip2 and bflip1 a quarter, flip15 a
// half, flip1 and bflip2 three quarters.
QPixmap flip0() {
    return panel(0);
}
QPixmap flip1() {
    return panel(0.75);
}
QPixmap flip15() {
    return panel(0.5);
}
QPixmap flip2() {
    return panel(0.25);
}
QPixmap bflip1() {
    return panel(0.25);
}
QPixmap bflip2() {
    return panel(0.75);
}

QPixmap ledBlank() {
    return picture(57, 25, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 96, 108), 1));
        p.setBrush(QColor(24, 20, 18));
        p.drawRoundedRect(QRectF(0.5, 0.5, 56, 24), 3, 3);
    });
}

// Three arrowheads 11 px apart on the dark LED ground.
QPixmap playDigit() {
    return picture(49, 18, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 49, 18), QColor(24, 20, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(kLedOn);
        for (int i = 0; i < 3; ++i) {
            QPainterPath arrow;
            arrow.moveTo(9 + i * 11, 4);
            arrow.lineTo(17 + i * 11, 9);
            arrow.lineTo(9 + i * 11, 14);
            arrow.closeSubpath();
            p.drawPath(arrow);
        }
    });
}

// One 13 x 18 digit cell, its segments inset in the 11 x 16 area at (1, 1).
QPixmap digit(int d) {
    return picture(13, 18, [d](QPainter& p) {
        p.fillRect(QRectF(0, 0, 13, 18), QColor(24, 20, 18));
        segments(p, d, QRectF(1, 1, 11, 16), kLedOn);
    });
}

// Three grey boxes, 12, 9 and 10 px wide, matching the boxes of soundOn, musicOn and fxOn.
QPixmap fxOff() {
    return picture(37, 13, [](QPainter& p) {
        p.setPen(QPen(QColor(140, 146, 158), 1));
        p.setBrush(QColor(214, 218, 226));
        p.drawRoundedRect(QRectF(1.5, 0.5, 12, 12), 2, 2);
        p.drawRoundedRect(QRectF(15.5, 0.5, 9, 12), 2, 2);
        p.drawRoundedRect(QRectF(26.5, 0.5, 10, 12), 2, 2);
    });
}

QPixmap soundOn() {
    return picture(14, 13, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 110, 60), 1));
        p.setBrush(kGreen);
        p.drawRoundedRect(QRectF(1.5, 0.5, 12, 12), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        QPainterPath speaker;
        speaker.moveTo(4, 5);
        speaker.lineTo(6, 5);
        speaker.lineTo(9, 3);
        speaker.lineTo(9, 10);
        speaker.lineTo(6, 8);
        speaker.lineTo(4, 8);
        speaker.closeSubpath();
        p.drawPath(speaker);
    });
}

QPixmap musicOn() {
    return picture(11, 13, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 80, 150), 1));
        p.setBrush(QColor(70, 140, 230));
        p.drawRoundedRect(QRectF(0.5, 0.5, 9, 12), 2, 2);
        p.setPen(QPen(Qt::white, 1.2));
        p.drawLine(QPointF(6, 3), QPointF(6, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2.5, 7.5, 4, 3));
    });
}

QPixmap fxOn() {
    return picture(11, 13, [](QPainter& p) {
        p.setPen(QPen(QColor(150, 100, 20), 1));
        p.setBrush(QColor(245, 180, 40));
        p.drawRoundedRect(QRectF(0.5, 0.5, 10, 12), 2, 2);
        p.setPen(QPen(Qt::white, 1.2));
        p.drawLine(QPointF(5.5, 3), QPointF(5.5, 10));
        p.drawLine(QPointF(2.5, 6.5), QPointF(8.5, 6.5));
    });
}

} // namespace editor::stage::art
