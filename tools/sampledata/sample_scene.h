// The sample's story, in the data folder D = Common/data:
//
//   D/Level_Main.dat   the hidden-object scene. "root" holds the list entries of the five objects
//                      to find (text strings "ho_<id>", category Text Items, named by strings.loc),
//                      the key's inventory icon (hidden until the key arrives) and the variables the
//                      search sets; "root\scene1" the drawn background, the five objects (a click
//                      takes each away with its list entry), the key (a click sends it flying into
//                      the border's inventory, where its icon takes its place) and the locked chest
//                      (the icon taken from the inventory and dropped on it opens it); the open
//                      chest's click opens "root\puzzle": a 3 x 3 board of popped tiles whose centre
//                      click clears them all, and a skip button beside it (the level's skip command,
//                      which the border's skip button runs, skips it too). Every object found and the
//                      board cleared or skipped complete the level. Each object's find is a hint
//                      rule. The templates frame holds the flight's parameters ("replace_default")
//                      and the player's hint ("hint_ring": a ring around the object it points at).
//   D/Level_Two.dat    the second level: "root\scene1" with a rectangle whose click completes it (a
//                      framed panel with the words "Click here to finish") and sparks (a particle
//                      system) rising from its top edge
//   D/*.png            the pictures of both levels
//
// The pictures are drawn here; the levels are written by the level's own writer. Coordinates are
// the GUI's 1366 x 768; every thing to click lies whole inside the middle 1024 columns, which
// every display shape shows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampledata {

// A clickable thing of the scene: its object ID and its centre.
struct SampleSpot {
    const char16_t* id;
    float x;
    float y;
};

// The five objects to find, each a square of kSampleObjectSize around its centre.
inline constexpr SampleSpot kSampleHiddenObjects[] = {
    {u"lamp", 250.0f, 250.0f}, {u"cup", 430.0f, 520.0f},   {u"book", 660.0f, 200.0f},
    {u"star", 930.0f, 470.0f}, {u"bell", 1120.0f, 240.0f},
};
inline constexpr float kSampleObjectSize = 80.0f;
// The key (the item), the locked chest it opens and the open chest that leads to the puzzle. The
// key's icon in the inventory has its own ID.
inline constexpr SampleSpot kSampleKey{u"key", 1100.0f, 570.0f};
inline constexpr const char16_t* kSampleKeyIcon = u"key_inv";
// The key's colour (a framed square with its mark in the middle).
inline constexpr uint32_t kSampleKeyColor = 0xFFD8C070u;
inline constexpr SampleSpot kSampleChest{u"chest", 683.0f, 420.0f};
inline constexpr SampleSpot kSampleChestOpen{u"chest_open", 683.0f, 420.0f};
// The puzzle: the click that solves it, and its skip button.
inline constexpr SampleSpot kSamplePuzzle{u"xinvert_board", 683.0f, 384.0f};
inline constexpr SampleSpot kSamplePuzzleSkip{u"skip_puzzle", 1000.0f, 384.0f};
// The seconds the puzzle's skip button charges before it takes a click.
inline constexpr float kSampleSkipCharge = 1.0f;
// The colour of the ring the player's hint draws around an object it points at.
inline constexpr uint32_t kSampleHintMarkColor = 0xFF30E0F0u;
// The root frame's sound object a found object plays.
inline constexpr const char16_t* kSampleClickSound = u"snd_click";
// The variable the open way sets in the root frame.
inline constexpr const char16_t* kSampleWayOpen = u"way_open";

// Every file of the story under Common/data (name relative to it, bytes); false (with a line on
// stderr) when one could not be made.
bool BuildSampleStory(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

// The texts the story shows (keys of strings.loc).
std::vector<std::pair<const char16_t*, std::u16string>> SampleStoryStrings();

} // namespace sampledata
