#pragma once

#include <cstddef>

namespace engine {

struct EngineDocument;

// (Re)allocates the document's background image for its stage size: stage width
// rounded up to 4 x stage height bytes, zero-filled. Returns false (and leaves no
// image) when the stage size is not positive or exceeds the engine's image limits.
// Throws std::bad_alloc.
bool allocateBackground(EngineDocument& document);

// EfxMakeBackground: fills the background image from the background kind and its
// four colour indices (top-left, top-right, bottom-left, bottom-right):
//   solid        every pixel is the first index;
//   vertical     rows blend from colour 0 (top) to colour 1;
//   horizontal   columns blend from colour 0 (left) to colour 1;
//   four corners (any other nonzero kind) each row blends between a left colour
//                (0 to 2 down the rows) and a right colour (1 to 3).
// A blend of n steps gives step i the colour a + (b - a) x (i + 1) / n, so the last
// row or column is exactly b. Gradients are dithered into the built-in palette the
// document's palette number names. Nothing happens without an image of the stage's
// size or with kind 0. Throws std::bad_alloc.
void makeBackground(EngineDocument& document);

} // namespace engine
