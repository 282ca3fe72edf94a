#pragma once

#include <string>

// What every player of the engine's music shares: the soundfont it looks for and
// the synthesiser's gain.
namespace engine::media {

// The soundfont to use when none is configured: $ZINGA_SOUNDFONT, else Debian's
// timgm6mb-soundfont (/usr/share/sounds/sf2/TimGM6mb.sf2), else the system's
// default-GM.sf2.
std::string defaultSoundFont();

// FluidSynth's gain for the music. Its own default (0.2) leaves General MIDI pieces
// far quieter than the sounds they play beside.
constexpr double kMusicSynthGain = 0.5;

} // namespace engine::media
