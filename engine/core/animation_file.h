#pragma once

// Reading and writing animation files (".zga").
//
// A file is either the plain chunk stream (first chunk tagged "EFX\x1A") or the
// "CEFX" wrapper: an 8-byte header whose length field is the plain stream's size + 8,
// followed by the plain stream as one zlib stream (RFC 1950). The engine writes the
// wrapped form and reads both.
//
// Loading is all or nothing: records are parsed into a scratch document and only a
// complete, consistent load reaches the caller's document. A refused file leaves the
// document cleared and is reported through engine::host::messageHost() with the
// caption "Zinga DLL" (unless the options say otherwise).
//
// Limits a stranger's file cannot break (each refused as "Bad or Corrupted Zinga
// File" unless said otherwise):
//   - a picture, sprite or background image: each side at most kMaxImageSide pixels
//     and at most kMaxImagePixels pixels in all;
//   - a plain stream (wrapped or not) of at most kMaxPlainStreamSize bytes; a wrapper
//     that promises more is "Corrupted Zinga File (Bad Length)", and inflation stops
//     one byte past the promised size;
//   - decoded pictures, masks and sprite first frames of one file together: at most
//     decodedImageBudget(plain stream size) bytes, 64 MiB plus 128 bytes per byte of
//     the stream, never more than kMaxDecodedImageBytes (packed rows stand for at most
//     64 times their size, and a picture's mask doubles that; only sprite frames, which
//     FLIC can paint whole from a few bytes, could ever need the 64 MiB);
//   - a stage of 1 ... kMaxImageSide pixels a side, kMaxImagePixels in all;
//   - at most 65535 objects, actions and scripts, and every index a script or group
//     holds must name a record of the file;
//   - pixel and FLIC data must be present in the file: nothing is allocated on a
//     length field's word alone. A picture whose pixels the stream cuts off, or whose
//     declared pixel data is shorter than its raw rows, is refused; a script or group
//     record cut off by the end of its chunk is refused.
// Other short reads (the stream ending inside a chunk) keep what was read, as do
// fixed-size fields: each reader consumes exactly what it reads, and the next chunk
// header is read from there.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/picture_limits.h"

namespace engine {

struct EngineDocument;

// The product's picture limits (base/picture_limits.h), under the names the engine uses.
constexpr std::size_t kMaxImageSide = base::kMaxPictureSide;
constexpr std::size_t kMaxImagePixels = base::kMaxPicturePixels;  // 64 Mi pixels (8192 x 8192)
constexpr std::size_t kMaxPlainStreamSize = std::size_t(1) << 30; // 1 GiB
// The most a reader takes from a file or descriptor: a little more than the largest
// plain stream (a wrapper adds its header, and deflate may grow a stream slightly).
// Readers hand the loader the first kMaxAnimationFileSize + 1 bytes of anything
// larger, for it to refuse by size.
constexpr std::size_t kMaxAnimationFileSize = kMaxPlainStreamSize + (kMaxPlainStreamSize >> 8);
// All decoded pictures (pixels and masks) and sprite first frames of one file together.
constexpr std::size_t kMaxDecodedImageBytes = std::size_t(1) << 30; // 1 GiB
constexpr std::size_t kDecodedImageFloor = std::size_t(64) << 20;   // 64 MiB

// What the decoded images of a plain stream of `plainSize` bytes may take in all.
constexpr std::size_t decodedImageBudget(std::size_t plainSize) {
    return plainSize >= (kMaxDecodedImageBytes - kDecodedImageFloor) / 128
               ? kMaxDecodedImageBytes
               : kDecodedImageFloor + 128 * plainSize;
}

// The caption of every loader message.
inline constexpr std::string_view kLoaderCaption = "Zinga DLL";

// Why a load failed. Each value but None has the text the engine shows.
enum class LoadError {
    None,
    Invalid,        // "Invalid Zinga File": neither form, or unreadable
    Corrupted,      // "Corrupted Zinga File": the wrapped body does not inflate
    BadLength,      // "Corrupted Zinga File (Bad Length)": inflated size != wrapper length - 8
    BadOrCorrupted, // "Bad or Corrupted Zinga File": an unknown tag or a broken rule
};

// The message text of an error ("" for None).
std::string_view loadErrorMessage(LoadError error);

struct LoadOptions {
    // Show a refusal through the engine's message host (caption "Zinga DLL").
    bool reportErrors = true;
    // Callers that must stay quick whatever the file (a fuzzer, a preview) may lower
    // the limits; a file beyond them is refused as "Bad or Corrupted Zinga File".
    // The stage obeys maxImagePixels too.
    std::size_t maxImagePixels = kMaxImagePixels;
    std::size_t maxDecodedImageBytes = kMaxDecodedImageBytes;
};

// Replaces the document's content with the animation in `bytes` (plain or wrapped)
// and prepares it for playback. On failure the document is left cleared.
LoadError loadAnimation(EngineDocument& document, std::span<const std::uint8_t> bytes,
                        const LoadOptions& options = {});

// loadAnimation over the whole of a file. A file that cannot be opened or read is
// "Invalid Zinga File".
LoadError loadAnimationFile(EngineDocument& document, const std::string& path,
                            const LoadOptions& options = {});

// The reading half of EfxSerialize: like loadAnimation but appends the file's records
// to the document's lists (callers clear first). On failure the document is cleared.
LoadError readAnimation(EngineDocument& document, std::span<const std::uint8_t> bytes,
                        const LoadOptions& options = {});

// The plain chunk stream of the document, in the writer's fixed order. Throws
// std::bad_alloc.
std::vector<std::uint8_t> writePlainStream(const EngineDocument& document);

// The document as the engine stores it: the "CEFX" wrapper around the compressed
// plain stream. Throws std::bad_alloc.
std::vector<std::uint8_t> saveAnimation(const EngineDocument& document);

// Writes saveAnimation(document) to `path` through a temporary file in the same folder
// renamed into place, so a failed save leaves an existing file intact. On failure
// returns false and, when `error` is given, sets it to a short description.
bool saveAnimationFile(const EngineDocument& document, const std::string& path,
                       std::string* error = nullptr);

// The plain stream inside a wrapper: inflates `wrapped` (beginning with the "CEFX"
// header) in memory, never more than the promised size + 1 bytes. Returns None and
// fills `plain`, or Corrupted / BadLength. Exposed for tools and tests.
LoadError unwrapCompressed(std::span<const std::uint8_t> wrapped, std::vector<std::uint8_t>& plain);

} // namespace engine
