// The mini-game classes and their factory class ids.
#include "engine/minigames/minigame_registry.h"

#include "engine/minigames/catalog_level_object.h"
#include "engine/minigames/chain_reaction_puzzle_level_object.h"
#include "engine/minigames/four_numbers_puzzle_level_object.h"
#include "engine/minigames/game15_level_object.h"
#include "engine/minigames/game_clock_level_object.h"
#include "engine/minigames/game_dependent_rings_level_object.h"
#include "engine/minigames/game_direct_triplets_level_object.h"
#include "engine/minigames/game_eight_level_object.h"
#include "engine/minigames/game_fill_hex_level_object.h"
#include "engine/minigames/game_fill_rect_level_object.h"
#include "engine/minigames/game_jpn_mtrx_bw_level_object.h"
#include "engine/minigames/game_labyrinth_level_object.h"
#include "engine/minigames/game_number_pipes_level_object.h"
#include "engine/minigames/game_pipe_ext_level_object.h"
#include "engine/minigames/game_pipe_level_object.h"
#include "engine/minigames/game_rings_level_object.h"
#include "engine/minigames/game_simple15_level_object.h"
#include "engine/minigames/game_triplets_level_object.h"
#include "engine/minigames/lever_level_object.h"
#include "engine/minigames/lights_trigger_level_object.h"
#include "engine/minigames/orbox_puzzle_level_object.h"
#include "engine/minigames/xinvert_puzzle_level_object.h"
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
    // Cell-matrix puzzles.
    {10004, &Create<CGXInvertPuzzleLevelObject>},
    {10005, &Create<CGOrboxPuzzleLevelObject>},
    // Number, chain and fill puzzles.
    {10000, &Create<CGFourNumbersPuzzleLevelObject>},
    {10001, &Create<CGChainReactionPuzzleLevelObject>},
    {10002, &Create<CGGameNumberPipesLevelObject>},
    {10011, &Create<CGGameFillRectLevelObject>},
    {10017, &Create<CGGameJpnMtrxBWLevelObject>},
    {10028, &Create<CGGameFillHEXLevelObject>},
};

} // namespace

void RegisterMiniGameClasses() {
    for (const SMiniGameClass& c : kClasses)
        CGLevelObject::RegisterObjectClass(c.nClassID, c.pfnCreate);
}

} // namespace DI20
