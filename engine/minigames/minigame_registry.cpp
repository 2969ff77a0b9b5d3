// The mini-game classes and their factory class ids.
#include "engine/minigames/minigame_registry.h"

#include "engine/minigames/catalog_level_object.h"
#include "engine/minigames/game15_level_object.h"
#include "engine/minigames/game_cleaning_level_object.h"
#include "engine/minigames/game_clock_level_object.h"
#include "engine/minigames/game_color_muddle2_level_object.h"
#include "engine/minigames/game_dependent_rings_level_object.h"
#include "engine/minigames/game_dice_level_object.h"
#include "engine/minigames/game_direct_triplets_level_object.h"
#include "engine/minigames/game_eight_level_object.h"
#include "engine/minigames/game_euler_graph_level_object.h"
#include "engine/minigames/game_fly_fighters_level_object.h"
#include "engine/minigames/game_gear_wheel_level_object.h"
#include "engine/minigames/game_graph_level_object.h"
#include "engine/minigames/game_hanoi_tower_level_object.h"
#include "engine/minigames/game_labyrinth_level_object.h"
#include "engine/minigames/game_mouse_hole_level_object.h"
#include "engine/minigames/game_needlework_level_object.h"
#include "engine/minigames/game_painting_level_object.h"
#include "engine/minigames/game_pipe_ext_level_object.h"
#include "engine/minigames/game_pipe_level_object.h"
#include "engine/minigames/game_redod_edidi_level_object.h"
#include "engine/minigames/game_rings_level_object.h"
#include "engine/minigames/game_rotate_rect_ext_level_object.h"
#include "engine/minigames/game_rotate_rect_level_object.h"
#include "engine/minigames/game_scanner_level_object.h"
#include "engine/minigames/game_simple15_level_object.h"
#include "engine/minigames/game_simple_rotate_rect_level_object.h"
#include "engine/minigames/game_sound_level_object.h"
#include "engine/minigames/game_sudoku_level_object.h"
#include "engine/minigames/game_triple_rect_rotate_level_object.h"
#include "engine/minigames/game_triplets_level_object.h"
#include "engine/minigames/game_vector_cleaning_level_object.h"
#include "engine/minigames/lever_level_object.h"
#include "engine/minigames/lights_trigger_level_object.h"
#include "engine/objects/level_object.h"

namespace DI20 {

namespace {

template <class T>
CGLevelObject* Create() {
    return new T;
}

struct SMiniGameClass {
    int32_t nClassID;
    CGLevelObject::CreateFunc pfnCreate;
};

constexpr SMiniGameClass kClasses[] = {
    {9, &Create<CGGame15LevelObject>},
    {11, &Create<CGCatalogLevelObject>},
    {12, &Create<CGGameTripletsLevelObject>},
    {15, &Create<CGLeverLevelObject>},
    {18, &Create<CGGameEightLevelObject>},
    {19, &Create<CGLightsTriggerLevelObject>},
    {24, &Create<CGGameSimple15LevelObject>},
    {41, &Create<CGGameLabyrinthLevelObject>},
    {46, &Create<CGGameDirectTripletsLevelObject>},
    // Turning puzzles.
    {25, &Create<CGGameRingsLevelObject>},
    {17, &Create<CGGameClockLevelObject>},
    {34, &Create<CGGamePipeLevelObject>},
    {43, &Create<CGGamePipeExtLevelObject>},
    {54, &Create<CGGameDependentRingsLevelObject>},
    {27, &Create<CGGameGearWheelLevelObject>},
    {10003, &Create<CGGameRedodEdidiLevelObject>},
    // Rotation and graph puzzles.
    {48, &Create<CGGameRotateRectLevelObject>},
    {49, &Create<CGGameSimpleRotateRectLevelObject>},
    {52, &Create<CGGameGraphLevelObject>},
    {55, &Create<CGGameRotateRectExtLevelObject>},
    {10009, &Create<CGGameEulerGraphLevelObject>},
    {10010, &Create<CGGameTripleRectRotateLevelObject>},
    // Logic-driven games.
    {20, &Create<CGGameSoundLevelObject>},
    {21, &Create<CGGameDiceLevelObject>},
    {57, &Create<CGGameMouseHoleLevelObject>},
    {10014, &Create<CGGameSudokuLevelObject>},
    {10029, &Create<CGGameNeedleworkLevelObject>},
    // Pointer-driven games.
    {26, &Create<CGGameCleaningLevelObject>},
    {45, &Create<CGGamePaintingLevelObject>},
    {47, &Create<CGGameScannerLevelObject>},
    {10013, &Create<CGGameHanoiTowerLevelObject>},
    {10015, &Create<CGGameVectorCleaningLevelObject>},
    {10020, &Create<CGGameFlyFightersLevelObject>},
    // Physics-driven games.
    {10024, &Create<CGGameColorMuddle2LevelObject>},
};

} // namespace

void RegisterMiniGameClasses() {
    for (const SMiniGameClass& c : kClasses)
        CGLevelObject::RegisterObjectClass(c.nClassID, c.pfnCreate);
}

} // namespace DI20
