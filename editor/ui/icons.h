#pragma once

// The editor's pictures, drawn by the program itself so that they are sharp at any
// device pixel ratio: the drawing tools, the speed-bar commands (the desktop's icon
// theme first, ours where the theme has none), the tree images and the line widths.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace editor::ui {

// The drawing-tool glyphs in the drawing-tools panel's image order: selection, text,
// paragraph, rectangle, circle, freehand, line, fill, rotate.
QList<QIcon> drawingToolIcons();

// A command icon: the theme's `themeName` when the desktop has one, else our own
// drawing for `fallback` ("new", "open", "save", "send", "print", "undo", "bold",
// "italic", "underline", "left", "center", "right", "linewidth", "trash",
// "newperiod", "prev", "next").
QIcon commandIcon(const char* themeName, const char* fallback);

// A colour button's glyph: a 20 x 20 picture (a bucket for the fill colour, a pen for
// the line colour) with its colour patch filled with `colour`.
QIcon colourButtonIcon(bool fill, QColor colour);

// The tree's images, by index: 0 background colour, 1 text, 2 shape, 3 period /
// picture, 4 effect, 5-6 spare, 7 character or border.
QList<QIcon> objectImageList();

// A 70 x 16 picture with a black bar `width` pixels thick centred vertically.
QPixmap lineWidthPicture(int width);

} // namespace editor::ui
