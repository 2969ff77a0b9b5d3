// The sample's cut-scene between its two levels, in the data folder D = Common/data:
//
//   D/story.vs          two chunks of kSampleMovieChunkSeconds, each a picture layer and a text
//                       layer (keys of strings.loc) under a camera that glides across the picture;
//                       the music plays under it
//   D/movie_1.png, D/movie_2.png   the chunks' pictures
//   D/wnd_movie.wnd     the movie screen: the movie control "movie_2" over the whole screen, behind
//                       the skip button "c_left\btn_x" at the screen's bottom left, which comes in
//                       when the screen's fade in ends (the hide panel "c_left" holds it back until
//                       then), and "c_right\btn_next" at its bottom right (hidden by the screen)
//   D/wnd_survey_screen.wnd   the end screen: the closing words and "btn_ok" below them, clear of
//                       where the second level's panel was
//
// Their buttons have the faces of every other screen's (see AddSampleButton in sample_windows.h).
//
// Written by the movie's and the GUI's own writers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampledata {

// The end screen's background colour.
inline constexpr uint32_t kSampleEndColor = 0xFF1A1410u;
// The movie's file name (the scenario step's data) and the number of its chunks.
inline constexpr const char16_t* kSampleMovieFile = u"story.vs";
inline constexpr int32_t kSampleMovieChunks = 2;
// Each chunk's length in seconds: time to read its caption.
inline constexpr float kSampleMovieChunkSeconds = 4.5f;
// The skip button's centre (GUI coordinates; kept that far from the screen's bottom left corner).
inline constexpr float kSampleMovieSkipX = 90.0f;
inline constexpr float kSampleMovieSkipY = 730.0f;
// The end screen's OK: its centre's height (GUI coordinates), below the second level's panel.
inline constexpr float kSampleEndOkY = 660.0f;
// The square moon in both chunks' pictures (1366 x 768), inside what each camera shows all along,
// and the rows of those pictures the captions are drawn in (white, centred, in the lower band).
inline constexpr uint32_t kSampleMoonColor = 0xFFF0E0A0u;
inline constexpr float kSampleMoonLeft = 820.0f;
inline constexpr float kSampleMoonTop = 150.0f;
inline constexpr float kSampleMoonSide = 80.0f;
inline constexpr float kSampleCaptionTop = 600.0f;
inline constexpr float kSampleCaptionBottom = 660.0f;

// Every file of the movie and the end screen under Common/data; false (with a line on stderr) when one could
// not be made.
bool BuildSampleMovie(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

// The texts the movie and the end screen show (keys of strings.loc).
std::vector<std::pair<const char16_t*, std::u16string>> SampleMovieStrings();

} // namespace sampledata
