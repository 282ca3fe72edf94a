#pragma once

#include <string>

namespace engine {
struct EngineObject;
}

namespace editlib {

// Gives a MIDI or movie object the file its player opens: the object's data written
// to a new temporary file (made with mkstemp in $TMPDIR, prefix "midi" or "avi",
// a movie's name ending in ".avi"), whose name goes into temporaryFile; the object's
// destroy operation deletes it. Other types and objects without data need none.
// False when the file cannot be written (then the object keeps no file name).
bool attachMediaFile(engine::EngineObject& object);

} // namespace editlib
