#pragma once

// The playback bar's pictures, drawn by the program at the sizes the bar lays them out
// at (logical pixels; sharp on high-density screens). Names follow the picture holders
// of the document window.

#include <QPixmap>

namespace editor::stage::art {

QPixmap plabackBar(); // 642 x 45: the bar's background
QPixmap playAllUp();  // 69 x 33: stop and play, both up, lamp off
QPixmap playUnlit();  // the same as playAllUp: shown when playing ends
QPixmap playDown();   // play half pressed, lamp lit: shown while playing
QPixmap stopDown();   // stop half pressed
QPixmap scanAllUp();  // 77 x 13: rewind and forward
QPixmap rewindDown();
QPixmap forwardDown();
// 230 x 35: the panel's flip frames. flip0 is the panel at rest (open or closed);
// the others are the shutter at the steps between.
QPixmap flip0();
QPixmap flip1();
QPixmap flip15();
QPixmap flip2();
QPixmap bflip1();
QPixmap bflip2();
QPixmap ledBlank();   // 57 x 25: the counter, dark
QPixmap playDigit();  // 49 x 18: what the counter shows while playing
QPixmap digit(int d); // 13 x 18: one counter digit, 0 ... 9
QPixmap fxOff();      // 37 x 13: all three indicators off
QPixmap soundOn();    // 14 x 13
QPixmap musicOn();    // 11 x 13
QPixmap fxOn();       // 11 x 13

} // namespace editor::stage::art
