// The mini-game classes and their factory class ids.
#include "engine/minigames/minigame_registry.h"

#include "engine/minigames/catalog_level_object.h"
#include "engine/minigames/game15_level_object.h"
#include "engine/minigames/game_clock_level_object.h"
#include "engine/minigames/game_dependent_rings_level_object.h"
#include "engine/minigames/game_dice_level_object.h"
#include "engine/minigames/game_digital_jump_level_object.h"
#include "engine/minigames/game_direct_triplets_level_object.h"
#include "engine/minigames/game_disjoint_line_level_object.h"
#include "engine/minigames/game_eight_level_object.h"
#include "engine/minigames/game_labyrinth_level_object.h"
#include "engine/minigames/game_mouse_hole_level_object.h"
#include "engine/minigames/game_move_blocks_level_object.h"
#include "engine/minigames/game_needlework_level_object.h"
#include "engine/minigames/game_pipe_ext_level_object.h"
#include "engine/minigames/game_pipe_level_object.h"
#include "engine/minigames/game_rings_level_object.h"
#include "engine/minigames/game_simple15_level_object.h"
#include "engine/minigames/game_sound_level_object.h"
#include "engine/minigames/game_sudoku_level_object.h"
#include "engine/minigames/game_triplets_level_object.h"
#include "engine/minigames/game_two_mazed_level_object.h"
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
    // Logic-driven games.
    {20, &Create<CGGameSoundLevelObject>},
    {21, &Create<CGGameDiceLevelObject>},
    {57, &Create<CGGameMouseHoleLevelObject>},
    {10014, &Create<CGGameSudokuLevelObject>},
    {10029, &Create<CGGameNeedleworkLevelObject>},
    // Button-driven grid games.
    {10018, &Create<CGGameMoveBlocksLevelObject>},
    {10025, &Create<CGGameTwoMazedLevelObject>},
    {10019, &Create<CGGameDigitalJumpLevelObject>},
    {10021, &Create<CGGameDisjointLineLevelObject>},
};

} // namespace

void RegisterMiniGameClasses() {
    for (const SMiniGameClass& c : kClasses)
        CGLevelObject::RegisterObjectClass(c.nClassID, c.pfnCreate);
}

} // namespace DI20
