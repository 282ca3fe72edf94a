#pragma once

#include <cstdint>
#include <string>

namespace engine {

// A four-character code as stored in files: the first character is the low byte
// of the little-endian 32-bit value ("BITM" is 0x4D544942).
constexpr std::uint32_t fourCC(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// The four characters of a code, non-printable bytes shown as '?'.
std::string fourCCText(std::uint32_t code);

enum class ObjectTypeTag : std::uint32_t {
    None = 0,
    BITM = fourCC("BITM"), // 8-bit picture with hot spot and transparency mask
    SPRT = fourCC("SPRT"), // animated sprite, FLIC frames
    TEXT = fourCC("TEXT"), // text with font, box and alignment
    SHAP = fourCC("SHAP"), // line, ellipse or rectangle
    POLY = fourCC("POLY"), // polyline / polygon
    WAVE = fourCC("WAVE"), // PCM sound
    MIDI = fourCC("MIDI"), // standard MIDI file
    MOVY = fourCC("MOVY"), // video clip played in a child window
    PALT = fourCC("PALT"), // 256-entry palette
    GRUP = fourCC("GRUP"), // group: a nested timeline over other objects
};

enum class ActionKindTag : std::uint32_t {
    None = 0,
    POSN = fourCC("POSN"), // position
    PATH = fourCC("PATH"), // offset along a point path
    ROTR = fourCC("ROTR"), // rotation angle
    SCAL = fourCC("SCAL"), // scale percent
    BSTR = fourCC("BSTR"), // draw width and height
    LAYR = fourCC("LAYR"), // layer
    COLR = fourCC("COLR"), // pen and fill colour
    TRAN = fourCC("TRAN"), // key (transparent) colour
    BROP = fourCC("BROP"), // blit mode and key colour
    GRAD = fourCC("GRAD"), // gradient values (stored only)
    PALA = fourCC("PALA"), // palette rotation
    VOLS = fourCC("VOLS"), // sound volume and balance
    WAIT = fourCC("WAIT"), // hold playback until a condition
    LOOP = fourCC("LOOP"), // repeat a frame range
    LINK = fourCC("LINK"), // click area: jump or notify
    TMPO = fourCC("TMPO"), // frame duration
    TEST = fourCC("TEST"), // enable a script only while the pointer is inside an area
    TRNS = fourCC("TRNS"), // start a screen transition
    PAMB = fourCC("PAMB"), // mirror flags
    LINE = fourCC("LINE"), // line width
};

// True for the ten object types the engine knows.
bool isKnownObjectType(std::uint32_t tag);
// True for the twenty action kinds the engine knows.
bool isKnownActionKind(std::uint32_t tag);

} // namespace engine
