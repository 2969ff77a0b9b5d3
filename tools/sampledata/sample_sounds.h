// The sample's sounds, in the audio folder A = Common/audio, all Ogg Vorbis made by libvorbis's
// encoder from generated tones:
//
//   A/audio.loc                       the effect names the game plays ("button_click",
//                                     "win_appear") aliased to the files below
//   A/Music/music_block_menu.xml      the menu's music block: "music.ogg" looped for ever
//   A/music.ogg                       a few seconds of a tune (also the hidden-object level's music)
//   A/click.ogg, A/done.ogg           a click, and the chord a completed search plays
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampledata {

// The sound files (name relative to the audio folder, bytes); the alias table's pairs; the music
// block's text.
void BuildSampleSounds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
std::vector<std::pair<const char16_t*, std::u16string>> SampleSoundAliases();
std::u16string SampleMusicBlock();

// The files the levels' sound objects name.
inline constexpr const char16_t* kSampleMusicFile = u"music.ogg";
inline constexpr const char16_t* kSampleClickFile = u"click.ogg";
inline constexpr const char16_t* kSampleDoneFile = u"done.ogg";

} // namespace sampledata
