// The mini-game classes and their factory class ids.
#include "engine/minigames/minigame_registry.h"

#include "engine/minigames/cell_matrix/game_rolling_cubes_level_object.h"
#include "engine/minigames/cell_matrix/orbox_puzzle_level_object.h"
#include "engine/minigames/cell_matrix/release_brick_level_object.h"
#include "engine/minigames/cell_matrix/sokoban_puzzle_level_object.h"
#include "engine/minigames/cell_matrix/xinvert_puzzle_level_object.h"
#include "engine/minigames/grid_buttons/game_digital_jump_level_object.h"
#include "engine/minigames/grid_buttons/game_disjoint_line_level_object.h"
#include "engine/minigames/grid_buttons/game_move_blocks_level_object.h"
#include "engine/minigames/grid_buttons/game_two_mazed_level_object.h"
#include "engine/minigames/logic/game_dice_level_object.h"
#include "engine/minigames/logic/game_mouse_hole_level_object.h"
#include "engine/minigames/logic/game_needlework_level_object.h"
#include "engine/minigames/logic/game_sound_level_object.h"
#include "engine/minigames/logic/game_sudoku_level_object.h"
#include "engine/minigames/number_fill/chain_reaction_puzzle_level_object.h"
#include "engine/minigames/number_fill/four_numbers_puzzle_level_object.h"
#include "engine/minigames/number_fill/game_fill_hex_level_object.h"
#include "engine/minigames/number_fill/game_fill_rect_level_object.h"
#include "engine/minigames/number_fill/game_jpn_mtrx_bw_level_object.h"
#include "engine/minigames/number_fill/game_number_pipes_level_object.h"
#include "engine/minigames/physics_misc/game_cash_machine_level_object.h"
#include "engine/minigames/physics_misc/game_color_muddle2_level_object.h"
#include "engine/minigames/physics_misc/game_consellation_level_object.h"
#include "engine/minigames/physics_misc/game_exorbis_level_object.h"
#include "engine/minigames/physics_misc/game_pour_level_object.h"
#include "engine/minigames/physics_misc/game_rays_level_object.h"
#include "engine/minigames/physics_misc/game_rotate_keys_level_object.h"
#include "engine/minigames/physics_misc/game_rotate_match_level_object.h"
#include "engine/minigames/physics_misc/game_twistrix_level_object.h"
#include "engine/minigames/pick_place/game_construct_level_object.h"
#include "engine/minigames/pick_place/game_memorizer_level_object.h"
#include "engine/minigames/pick_place/game_similarity_level_object.h"
#include "engine/minigames/pick_place/game_sudoku4x4_level_object.h"
#include "engine/minigames/pick_place/game_triplets_ext_level_object.h"
#include "engine/minigames/pick_place/logic_puzzle_level_object.h"
#include "engine/minigames/pick_place/puzzle_level_object.h"
#include "engine/minigames/pointer/game_cleaning_level_object.h"
#include "engine/minigames/pointer/game_fly_fighters_level_object.h"
#include "engine/minigames/pointer/game_hanoi_tower_level_object.h"
#include "engine/minigames/pointer/game_painting_level_object.h"
#include "engine/minigames/pointer/game_scanner_level_object.h"
#include "engine/minigames/pointer/game_vector_cleaning_level_object.h"
#include "engine/minigames/rotation/game_euler_graph_level_object.h"
#include "engine/minigames/rotation/game_graph_level_object.h"
#include "engine/minigames/rotation/game_rotate_rect_ext_level_object.h"
#include "engine/minigames/rotation/game_rotate_rect_level_object.h"
#include "engine/minigames/rotation/game_simple_rotate_rect_level_object.h"
#include "engine/minigames/rotation/game_triple_rect_rotate_level_object.h"
#include "engine/minigames/sliding/catalog_level_object.h"
#include "engine/minigames/sliding/game15_level_object.h"
#include "engine/minigames/sliding/game_direct_triplets_level_object.h"
#include "engine/minigames/sliding/game_eight_level_object.h"
#include "engine/minigames/sliding/game_labyrinth_level_object.h"
#include "engine/minigames/sliding/game_simple15_level_object.h"
#include "engine/minigames/sliding/game_triplets_level_object.h"
#include "engine/minigames/sliding/lever_level_object.h"
#include "engine/minigames/sliding/lights_trigger_level_object.h"
#include "engine/minigames/turning/game_clock_level_object.h"
#include "engine/minigames/turning/game_dependent_rings_level_object.h"
#include "engine/minigames/turning/game_gear_wheel_level_object.h"
#include "engine/minigames/turning/game_pipe_ext_level_object.h"
#include "engine/minigames/turning/game_pipe_level_object.h"
#include "engine/minigames/turning/game_redod_edidi_level_object.h"
#include "engine/minigames/turning/game_rings_level_object.h"
#include "engine/objects/level_object.h"

#include <iterator>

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
    // Pick-and-place puzzles with effects.
    {22, &Create<CGGameMemorizerLevelObject>},
    {23, &Create<CGGameSimilarityLevelObject>},
    {44, &Create<CGGameTripletsExtLevelObject>},
    {28, &Create<CGGameSudoku4x4LevelObject>},
    {33, &Create<CGLogicPuzzleLevelObject>},
    {40, &Create<CGGameConstructLevelObject>},
    {14, &Create<CGPuzzleLevelObject>},
    // More turning puzzles.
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
    // Cell-matrix puzzles.
    {10004, &Create<CGXInvertPuzzleLevelObject>},
    {10005, &Create<CGOrboxPuzzleLevelObject>},
    {10006, &Create<CGReleaseBrickLevelObject>},
    {10007, &Create<CGGameRollingCubesLevelObject>},
    {10008, &Create<CGSokobanPuzzleLevelObject>},
    // Number, chain and fill puzzles.
    {10000, &Create<CGFourNumbersPuzzleLevelObject>},
    {10001, &Create<CGChainReactionPuzzleLevelObject>},
    {10002, &Create<CGGameNumberPipesLevelObject>},
    {10011, &Create<CGGameFillRectLevelObject>},
    {10017, &Create<CGGameJpnMtrxBWLevelObject>},
    {10028, &Create<CGGameFillHEXLevelObject>},
    // Moving-part puzzles.
    {10012, &Create<CGGamePourLevelObject>},
    {10023, &Create<CGGameRotateMatchLevelObject>},
    {10016, &Create<CGGameRaysLevelObject>},
    {10022, &Create<CGGameExorbisLevelObject>},
    {10026, &Create<CGGameTwistrixLevelObject>},
    // Button-driven grid games.
    {10018, &Create<CGGameMoveBlocksLevelObject>},
    {10025, &Create<CGGameTwoMazedLevelObject>},
    {10019, &Create<CGGameDigitalJumpLevelObject>},
    {10021, &Create<CGGameDisjointLineLevelObject>},
    // Physics-driven games.
    {10024, &Create<CGGameColorMuddle2LevelObject>},
    // Lock puzzles.
    {10031, &Create<CGGameRotateKeysLevelObject>},
    // Sorting games.
    {10027, &Create<CGGameCashMachineLevelObject>},
    // Memory games.
    {10030, &Create<CGGameConsellationLevelObject>},
};

constexpr bool ClassIDsAreUnique() {
    for (size_t i = 0; i < std::size(kClasses); ++i)
        for (size_t j = i + 1; j < std::size(kClasses); ++j)
            if (kClasses[i].nClassID == kClasses[j].nClassID) return false;
    return true;
}
static_assert(ClassIDsAreUnique(), "a mini-game class id is listed twice");

} // namespace

void RegisterMiniGameClasses() {
    for (const SMiniGameClass& c : kClasses)
        CGLevelObject::RegisterObjectClass(c.nClassID, c.pfnCreate);
}

int32_t GetMiniGameClassCount() {
    return static_cast<int32_t>(std::size(kClasses));
}

int32_t GetMiniGameClassID(int32_t index) {
    return index >= 0 && index < GetMiniGameClassCount() ? kClasses[index].nClassID : 0;
}

} // namespace DI20
