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
#include "host/headless_window.h"

namespace tool {

// Loads an animation file for playback; prints the reason and returns null on failure.
std::unique_ptr<engine::EngineDocument> loadForPlayback(const std::string& path,
                                                        std::string_view command);

// Parses "WxH" (each 1 ... 16384). Returns false for anything else.
bool parseSize(std::string_view text, std::int32_t& width, std::int32_t& height);
// Parses a non-negative decimal number.
bool parseCount(std::string_view text, int& value);

// Parses "--duration" seconds ("12", "2.5"; more than 0 and at most 1800) into
// thirtieths of a second, rounded up. Returns false for anything else.
bool parseDuration(std::string_view text, std::uint64_t& thirtieths);

// Why a headless run that was not stopped by its caller ended before the animation
// did, with what to do about it; empty when it ended by itself or where `chosen`
// (the user's --duration) stopped it. `rangeOptions` names the options that choose a
// range ("--duration SECONDS").
std::string unfinishedPlayback(engine::host::HeadlessEnd end, bool chosen,
                               std::string_view rangeOptions);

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
