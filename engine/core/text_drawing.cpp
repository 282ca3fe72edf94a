// Drawing and updating of TEXT objects over the text renderer.

#include "object_drawing.h"

namespace engine {

void installTextDrawingOps(ObjectOps&) {}

} // namespace engine
