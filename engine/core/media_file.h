#pragma once

// The file a music or movie player opens. The engine keeps a MIDI or movie object's
// data in memory (loading a file writes nothing to disk); the players can only open a
// path, so the data goes to a temporary file when the object is first played (or
// when an editing library asks for one), and the object's destroy removes it.

namespace engine {

struct EngineObject;

// Gives a MIDI or movie object its player file unless it has one: the data written
// to a new private file in $TMPDIR (else /tmp) named "midiXXXXXX", or "aviXXXXXX.avi"
// for a movie, whose path goes into temporaryFile. True when the object has a file
// now, or is of a type that needs none. False when it has no data to play or the file
// cannot be written; the object then keeps no file name and cannot play.
bool ensureMediaFile(EngineObject& object);

// Removes the object's player file, if it has one.
void removeMediaFile(EngineObject& object);

} // namespace engine
