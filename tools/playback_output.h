#pragma once

// Shared by zinga-tool render and export: loading an animation for headless playback,
// the --size option, and writing files through a temporary file renamed into place.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine_document.h"
#include "core/frame_buffer.h"
#include "core/palette.h"

namespace tool {

// Loads an animation file for playback; prints the reason and returns null on failure.
std::unique_ptr<engine::EngineDocument> loadForPlayback(const std::string& path,
                                                        std::string_view command);

// Parses "WxH" (each 1 ... 16384). Returns false for anything else.
bool parseSize(std::string_view text, std::int32_t& width, std::int32_t& height);
// Parses a non-negative decimal number.
bool parseCount(std::string_view text, int& value);

// Writes a file through a temporary file in the same folder (base::AtomicFile) that is
// renamed over `path` once `write` returned true; otherwise the temporary file is
// removed and `path` is left as it was. `write` gets the open temporary file's
// descriptor, which stays the caller's (a library that closes its handle gets a dup).
// The file keeps the mode of the one it replaces. On failure `error` describes it.
bool writeFileAtomically(const std::string& path, const std::function<bool(int fd)>& write,
                         std::string& error);

// Writes an 8-bit frame (bottom-up rows) as a palette PNG with the 256 colours of
// `palette`.
bool writePalettePng(const std::string& path, const engine::FrameBuffer& frame,
                     const engine::Palette& palette, std::string& error);

} // namespace tool
