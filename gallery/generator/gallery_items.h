#pragma once

// Object files (".zob") of the gallery, built as the editor builds its items, so that
// each one drops onto the stage as one item:
//
//   objects  [0 .. k-1] the item's members (a picture, sprite, sound or music)
//            [k]        a group (GRUP), anchored at the members' centre, labelled
//                       name + "_CHARACTER", "_BACKGROUND", "_BORDER", "_SOUND" or
//                       "_MUSIC"; its group scripts show the members with the
//                       member actions (transparency, layer, volumes, wait)
//   scripts  [0]        one document script showing the group, with the item's own
//                       actions (its Position)
//
// Effects are action-only files: no objects and no scripts, only the effect's
// actions, each labelled name + "_EFFECT".
//
// Layers follow the editor: a new item takes layer 62 (the first free layer of a
// period), a background 63.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "indexed_image.h"

namespace gallery {

// The gallery's category folders.
namespace category {
inline constexpr const char* kCharacter = "char";
inline constexpr const char* kBackground = "back";
inline constexpr const char* kBorder = "border";
inline constexpr const char* kEffect = "effect";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kMusic = "music";
} // namespace category

// Border tiles are at most one border cell.
constexpr int kBorderCellWidth = 50;
constexpr int kBorderCellHeight = 45;
constexpr std::uint8_t kFirstFreeLayer = 62;
constexpr std::uint8_t kBackgroundLayer = 63;

using DocumentPtr = std::unique_ptr<engine::EngineDocument>;

// A picture character: the picture centred on its position (320, 240), its white
// background transparent through its mask. One frame long, as an import makes it.
DocumentPtr characterItem(const std::string& name, const IndexedImage& picture);

// An animated character: a sprite (FLIC frames from encodeFlicFrames, `frameCount`
// pictures) with key colour 255, shown for one round of its frames.
DocumentPtr spriteItem(const std::string& name, int width, int height,
                       std::vector<std::uint8_t> flicFrames, int frameCount);

// A 640 x 480 background picture at layer 63, covering the stage.
DocumentPtr backgroundItem(const std::string& name, const IndexedImage& picture);

// A border: one tile (at most 50 x 45) repeated all around the stage as the border
// arrangement lays it out (40 copies, one group script each), transparent through its
// mask.
DocumentPtr borderItem(const std::string& name, const IndexedImage& tile);

// An effect: the actions alone, labelled name + "_EFFECT".
DocumentPtr effectItem(const std::string& name,
                       std::vector<std::unique_ptr<engine::EngineAction>> actions);

// A sound from a whole WAVE file, read by the import library; full volume, 40 frames.
// Throws std::runtime_error when the import library refuses the bytes.
DocumentPtr soundItem(const std::string& name, const std::vector<std::uint8_t>& waveFile);

// Music from a whole standard MIDI file, read by the import library; it waits for the
// music's end. Throws std::runtime_error when the import library refuses the bytes.
DocumentPtr musicItem(const std::string& name, const std::vector<std::uint8_t>& midiFile);

// The positions of the 40 copies of an all-around border (top row, bottom row, then
// the columns between), in stage units, as the border arrangement places them.
std::vector<std::pair<int, int>> allAroundBorderPositions();

// Writes `root`/category/name.zob and `root`/Icons/Local/category/name.bmp (a 32 x 32
// icon of `iconPicture`). Throws std::runtime_error when a file cannot be written.
void writeGalleryItem(const std::filesystem::path& root, const std::string& categoryFolder,
                      const std::string& name, const engine::EngineDocument& item,
                      const RgbaImage& iconPicture);

// Writes bytes to a file through a temporary file renamed into place. Throws
// std::runtime_error.
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace gallery
