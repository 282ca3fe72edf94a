// Sound, music and movie exports over the engine's media state.

#include "../core/media_state.h"
#include "zinga32.h"

extern "C" {

void EfxCloseMidi(void) {
    engine::closeMidi();
}

} // extern "C"
