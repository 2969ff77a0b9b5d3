// The mini-game classes and their factory class ids, by family (each family is a folder here).
#include "engine/minigames/minigame_registry.h"

#include "engine/minigames/cell_matrix/game_rolling_cubes_level_object.h"
#include "engine/minigames/cell_matrix/orbox_puzzle_level_object.h"
#include "engine/minigames/cell_matrix/release_brick_level_object.h"
#include "engine/minigames/cell_matrix/sokoban_puzzle_level_object.h"
#include "engine/minigames/cell_matrix/xinvert_puzzle_level_object.h"
#include "engine/minigames/grid_buttons/game_digital_jump_level_object.h"
#include "engine/minigames/grid_buttons/game_disjoint_line_level_object.h"
#include "engine/minigames/grid_buttons/game_exorbis_level_object.h"
#include "engine/minigames/grid_buttons/game_move_blocks_level_object.h"
#include "engine/minigames/grid_buttons/game_twistrix_level_object.h"
#include "engine/minigames/grid_buttons/game_two_mazed_level_object.h"
#include "engine/minigames/logic/game_dice_level_object.h"
#include "engine/minigames/logic/game_mouse_hole_level_object.h"
#include "engine/minigames/logic/game_needlework_level_object.h"
#include "engine/minigames/logic/game_sound_level_object.h"
#include "engine/minigames/logic/game_sudoku_level_object.h"
#include "engine/minigames/logic/lever_level_object.h"
#include "engine/minigames/logic/lights_trigger_level_object.h"
#include "engine/minigames/number_fill/chain_reaction_puzzle_level_object.h"
#include "engine/minigames/number_fill/four_numbers_puzzle_level_object.h"
#include "engine/minigames/number_fill/game_fill_hex_level_object.h"
#include "engine/minigames/number_fill/game_fill_rect_level_object.h"
#include "engine/minigames/number_fill/game_jpn_mtrx_bw_level_object.h"
#include "engine/minigames/number_fill/game_number_pipes_level_object.h"
#include "engine/minigames/physics_misc/game_cash_machine_level_object.h"
#include "engine/minigames/physics_misc/game_color_muddle2_level_object.h"
#include "engine/minigames/physics_misc/game_consellation_level_object.h"
#include "engine/minigames/physics_misc/game_pour_level_object.h"
#include "engine/minigames/physics_misc/game_rays_level_object.h"
#include "engine/minigames/physics_misc/game_rotate_keys_level_object.h"
#include "engine/minigames/physics_misc/game_rotate_match_level_object.h"
#include "engine/minigames/pick_place/game_construct_level_object.h"
#include "engine/minigames/pick_place/game_memorizer_level_object.h"
#include "engine/minigames/pick_place/game_similarity_level_object.h"
#include "engine/minigames/pick_place/game_sudoku4x4_level_object.h"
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
#include "engine/minigames/sliding/game_labyrinth_level_object.h"
#include "engine/minigames/sliding/game_simple15_level_object.h"
#include "engine/minigames/sliding/game_triplets_ext_level_object.h"
#include "engine/minigames/sliding/game_triplets_level_object.h"
#include "engine/minigames/turning/game_clock_level_object.h"
#include "engine/minigames/turning/game_dependent_rings_level_object.h"
#include "engine/minigames/turning/game_eight_level_object.h"
#include "engine/minigames/turning/game_gear_wheel_level_object.h"
#include "engine/minigames/turning/game_pipe_ext_level_object.h"
#include "engine/minigames/turning/game_pipe_level_object.h"
#include "engine/minigames/turning/game_redod_edidi_level_object.h"
#include "engine/minigames/turning/game_rings_level_object.h"
#include "engine/objects/level_object.h"

#include <iterator>

namespace DI20 {

namespace {

// One instantiation exists per table row, and its address is the factory stored in the row. T must
// convert to CGLevelObject*, and it is built with its default constructor on the heap.
template <class T>
CGLevelObject* Create() {
    return new T;
}

// One table row: the id the factory is keyed by and the function that builds the class.
struct SMiniGameClass {
    // Copied from T::kClassID. It is compared by ClassIDsAreUnique and handed to
    // RegisterObjectClass.
    int32_t nClassID;
    // Create<T> must convert to CGLevelObject::CreateFunc, so a class whose Create instantiation
    // does not fit that type fails the build here.
    CGLevelObject::CreateFunc pfnCreate;
};

// A table row: the class's own id and its constructor.
template <class T>
constexpr SMiniGameClass Entry() {
    // The row is built as a constant expression, so T::kClassID must be a compile-time constant.
    // This lets kClasses, and the uniqueness check over it, be evaluated while compiling.
    return {T::kClassID, &Create<T>};
}

// The table's order is the registration order and the index order of GetMiniGameClassID. Moving a
// row changes the index that callers see for it. The family labels only group the rows and change
// nothing. A new class needs its header included above and one Entry row here. The table holds 64
// rows.
constexpr SMiniGameClass kClasses[] = {
    // Sliding and exchange puzzles (sliding/).
    Entry<CGGame15LevelObject>(),
    Entry<CGCatalogLevelObject>(),
    Entry<CGGameTripletsLevelObject>(),
    Entry<CGGameSimple15LevelObject>(),
    Entry<CGGameLabyrinthLevelObject>(),
    Entry<CGGameDirectTripletsLevelObject>(),
    Entry<CGGameTripletsExtLevelObject>(),
    // Turning puzzles (turning/).
    Entry<CGGameRingsLevelObject>(),
    Entry<CGGameClockLevelObject>(),
    Entry<CGGamePipeLevelObject>(),
    Entry<CGGamePipeExtLevelObject>(),
    Entry<CGGameDependentRingsLevelObject>(),
    // Pick-and-place puzzles with effects (pick_place/).
    Entry<CGGameMemorizerLevelObject>(),
    Entry<CGGameSimilarityLevelObject>(),
    Entry<CGGameSudoku4x4LevelObject>(),
    Entry<CGLogicPuzzleLevelObject>(),
    Entry<CGGameConstructLevelObject>(),
    Entry<CGPuzzleLevelObject>(),
    // More turning puzzles (turning/).
    Entry<CGGameGearWheelLevelObject>(),
    Entry<CGGameRedodEdidiLevelObject>(),
    Entry<CGGameEightLevelObject>(),
    // Rotation and graph puzzles (rotation/).
    Entry<CGGameRotateRectLevelObject>(),
    Entry<CGGameSimpleRotateRectLevelObject>(),
    Entry<CGGameGraphLevelObject>(),
    Entry<CGGameRotateRectExtLevelObject>(),
    Entry<CGGameEulerGraphLevelObject>(),
    Entry<CGGameTripleRectRotateLevelObject>(),
    // Logic-driven games and the switches the logic reads (logic/).
    Entry<CGGameSoundLevelObject>(),
    Entry<CGGameDiceLevelObject>(),
    Entry<CGGameMouseHoleLevelObject>(),
    Entry<CGGameSudokuLevelObject>(),
    Entry<CGGameNeedleworkLevelObject>(),
    Entry<CGLeverLevelObject>(),
    Entry<CGLightsTriggerLevelObject>(),
    // Pointer-driven games (pointer/).
    Entry<CGGameCleaningLevelObject>(),
    Entry<CGGamePaintingLevelObject>(),
    Entry<CGGameScannerLevelObject>(),
    Entry<CGGameHanoiTowerLevelObject>(),
    Entry<CGGameVectorCleaningLevelObject>(),
    Entry<CGGameFlyFightersLevelObject>(),
    // Cell-matrix puzzles (cell_matrix/).
    Entry<CGXInvertPuzzleLevelObject>(),
    Entry<CGOrboxPuzzleLevelObject>(),
    Entry<CGReleaseBrickLevelObject>(),
    Entry<CGGameRollingCubesLevelObject>(),
    Entry<CGSokobanPuzzleLevelObject>(),
    // Number, chain and fill puzzles (number_fill/).
    Entry<CGFourNumbersPuzzleLevelObject>(),
    Entry<CGChainReactionPuzzleLevelObject>(),
    Entry<CGGameNumberPipesLevelObject>(),
    Entry<CGGameFillRectLevelObject>(),
    Entry<CGGameJpnMtrxBWLevelObject>(),
    Entry<CGGameFillHEXLevelObject>(),
    // Moving-part puzzles (physics_misc/, as are the groups after the grid-button games).
    Entry<CGGamePourLevelObject>(),
    Entry<CGGameRotateMatchLevelObject>(),
    Entry<CGGameRaysLevelObject>(),
    // Button-driven grid games (grid_buttons/).
    Entry<CGGameMoveBlocksLevelObject>(),
    Entry<CGGameTwoMazedLevelObject>(),
    Entry<CGGameDigitalJumpLevelObject>(),
    Entry<CGGameDisjointLineLevelObject>(),
    Entry<CGGameExorbisLevelObject>(),
    Entry<CGGameTwistrixLevelObject>(),
    // Physics-driven games.
    Entry<CGGameColorMuddle2LevelObject>(),
    // Lock puzzles.
    Entry<CGGameRotateKeysLevelObject>(),
    // Sorting games.
    Entry<CGGameCashMachineLevelObject>(),
    // Memory games.
    Entry<CGGameConsellationLevelObject>(),
};

// Compares every pair of rows while compiling. With 64 rows that is 64 x 63 / 2 = 2016
// comparisons, and no cost at run time.
constexpr bool ClassIDsAreUnique() {
    for (size_t i = 0; i < std::size(kClasses); ++i)
        for (size_t j = i + 1; j < std::size(kClasses); ++j)
            if (kClasses[i].nClassID == kClasses[j].nClassID) return false;
    return true;
}
// A duplicated id stops the build, so two rows never reach RegisterObjectClass with the same id.
static_assert(ClassIDsAreUnique(), "a mini-game class id is listed twice");

} // namespace

// Makes one RegisterObjectClass call per row, in table order, with no check at run time. What a
// repeated call does with an id already registered is up to RegisterObjectClass.
void RegisterMiniGameClasses() {
    for (const SMiniGameClass& c : kClasses)
        CGLevelObject::RegisterObjectClass(c.nClassID, c.pfnCreate);
}

// Taken from the table's size while compiling, so it always matches the rows: 64 here.
int32_t GetMiniGameClassCount() {
    return static_cast<int32_t>(std::size(kClasses));
}

// The range is tested before the table is indexed, so a negative or too large index never reads
// outside it. For example, index 0 gives CGGame15LevelObject's id and index 64 gives 0.
int32_t GetMiniGameClassID(int32_t index) {
    return index >= 0 && index < GetMiniGameClassCount() ? kClasses[index].nClassID : 0;
}

} // namespace DI20
