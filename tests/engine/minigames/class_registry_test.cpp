// The whole factory table above the basic kinds: once the level-object registrations (scene
// utilities among them) and the mini-game registrations ran, every class id of 9 to 59 (35, the
// system handler, is never made by the factory) and of 10000 to 10031 makes an object of its own
// class that reports that id.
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
#include "engine/minigames/minigame_registry.h"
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
#include "engine/objects/active_mesh_level_object.h"
#include "engine/objects/appear_effect_level_object.h"
#include "engine/objects/balloon_level_object.h"
#include "engine/objects/black_bar_level_object.h"
#include "engine/objects/button_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/dialog_player_level_object.h"
#include "engine/objects/edit_string_level_object.h"
#include "engine/objects/effect_level_object.h"
#include "engine/objects/fish_layer_level_object.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/path_level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/objects/sequence_trigger_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "engine/objects/snd_palette_level_object.h"
#include "engine/objects/video_level_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <typeinfo>

using namespace DI20;

namespace {

// Each row pairs a factory id with a check of the exact class the factory must return. A function
// pointer is used so that one constexpr array can hold checks for many unrelated types.
struct SClassRow {
    int32_t nClassID;
    // Points at IsA<T> for the row's class. It is called only on the non-null object that
    // CreateObject returned for nClassID.
    bool (*pfnIsClass)(CGLevelObject* object);
};

// The object's dynamic class is exactly T (a subclass does not pass).
template <class T>
bool IsA(CGLevelObject* object) {
    // typeid of the dereferenced object gives its most-derived class, so a row naming a base class
    // fails if the factory returns a subclass of it. The pointer is dereferenced here, which is
    // why the caller asserts non-null first.
    return typeid(*object) == typeid(T);
}

// Being constexpr lets kTable be a constant array. Taking &IsA<T> instantiates the check for T, so
// each row's type test is fixed at compile time by the template argument alone.
template <class T>
constexpr SClassRow Row(int32_t id) {
    return SClassRow{id, &IsA<T>};
}

// Every class of the table, by id.
constexpr SClassRow kTable[] = {
    Row<CGGame15LevelObject>(9),
    Row<CGButtonLevelObject>(10),
    Row<CGCatalogLevelObject>(11),
    Row<CGGameTripletsLevelObject>(12),
    Row<CGNumberLevelObject>(13),
    Row<CGPuzzleLevelObject>(14),
    Row<CGLeverLevelObject>(15),
    Row<CGSkipButtonLevelObject>(16),
    Row<CGGameClockLevelObject>(17),
    Row<CGGameEightLevelObject>(18),
    Row<CGLightsTriggerLevelObject>(19),
    Row<CGGameSoundLevelObject>(20),
    Row<CGGameDiceLevelObject>(21),
    Row<CGGameMemorizerLevelObject>(22),
    Row<CGGameSimilarityLevelObject>(23),
    Row<CGGameSimple15LevelObject>(24),
    Row<CGGameRingsLevelObject>(25),
    Row<CGGameCleaningLevelObject>(26),
    Row<CGGameGearWheelLevelObject>(27),
    Row<CGGameSudoku4x4LevelObject>(28),
    Row<CGBalonMsgLevelObject>(29),
    Row<CGFishLayerLevelObject>(30),
    Row<CGHintLevelObject>(31),
    Row<CGCounterLevelObject>(32),
    Row<CGLogicPuzzleLevelObject>(33),
    Row<CGGamePipeLevelObject>(34),
    Row<CGReplaceLevelObject>(36),
    Row<CGPathLevelObject>(37),
    Row<CGEditStringLevelObject>(38),
    Row<CGAppearEffectLevelObject>(39),
    Row<CGGameConstructLevelObject>(40),
    Row<CGGameLabyrinthLevelObject>(41),
    Row<CGActiveMeshLevelObject>(42),
    Row<CGGamePipeExtLevelObject>(43),
    Row<CGGameTripletsExtLevelObject>(44),
    Row<CGGamePaintingLevelObject>(45),
    Row<CGGameDirectTripletsLevelObject>(46),
    Row<CGGameScannerLevelObject>(47),
    Row<CGGameRotateRectLevelObject>(48),
    Row<CGGameSimpleRotateRectLevelObject>(49),
    Row<CGSendMsgToBlackBarLevelObject>(50),
    Row<CGSequenceTriggerLevelObject>(51),
    Row<CGGameGraphLevelObject>(52),
    Row<CGEffectLevelObject>(53),
    Row<CGGameDependentRingsLevelObject>(54),
    Row<CGGameRotateRectExtLevelObject>(55),
    Row<CGVideoLevelObject>(56),
    Row<CGGameMouseHoleLevelObject>(57),
    Row<CGSndPaletteLevelObject>(58),
    Row<CGDialogPlayerLevelObject>(59),
    Row<CGFourNumbersPuzzleLevelObject>(10000),
    Row<CGChainReactionPuzzleLevelObject>(10001),
    Row<CGGameNumberPipesLevelObject>(10002),
    Row<CGGameRedodEdidiLevelObject>(10003),
    Row<CGXInvertPuzzleLevelObject>(10004),
    Row<CGOrboxPuzzleLevelObject>(10005),
    Row<CGReleaseBrickLevelObject>(10006),
    Row<CGGameRollingCubesLevelObject>(10007),
    Row<CGSokobanPuzzleLevelObject>(10008),
    Row<CGGameEulerGraphLevelObject>(10009),
    Row<CGGameTripleRectRotateLevelObject>(10010),
    Row<CGGameFillRectLevelObject>(10011),
    Row<CGGamePourLevelObject>(10012),
    Row<CGGameHanoiTowerLevelObject>(10013),
    Row<CGGameSudokuLevelObject>(10014),
    Row<CGGameVectorCleaningLevelObject>(10015),
    Row<CGGameRaysLevelObject>(10016),
    Row<CGGameJpnMtrxBWLevelObject>(10017),
    Row<CGGameMoveBlocksLevelObject>(10018),
    Row<CGGameDigitalJumpLevelObject>(10019),
    Row<CGGameFlyFightersLevelObject>(10020),
    Row<CGGameDisjointLineLevelObject>(10021),
    Row<CGGameExorbisLevelObject>(10022),
    Row<CGGameRotateMatchLevelObject>(10023),
    Row<CGGameColorMuddle2LevelObject>(10024),
    Row<CGGameTwoMazedLevelObject>(10025),
    Row<CGGameTwistrixLevelObject>(10026),
    Row<CGGameCashMachineLevelObject>(10027),
    Row<CGGameFillHEXLevelObject>(10028),
    Row<CGGameNeedleworkLevelObject>(10029),
    Row<CGGameConsellationLevelObject>(10030),
    Row<CGGameRotateKeysLevelObject>(10031),
};

// Linear scan of the 82 rows (9 to 59 without 35 gives 50, plus 10000 to 10031 gives 32). Each
// call is cheap enough to make once per id in both ranges and once per registered mini-game class.
bool Listed(int32_t id) {
    return std::any_of(std::begin(kTable), std::end(kTable),
                       [id](const SClassRow& r) { return r.nClassID == id; });
}

} // namespace

// Checks the table's coverage first, then every row against the factory, then that the mini-game
// library registers nothing outside the table.
TEST(ClassRegistry, EveryClassIdOfTheTableMakesItsOwnClass) {
    // Rows come from both groups, for example 10 (button) among the level objects and 10001 (chain
    // reaction) among the mini-games. Both registrations therefore run before any CreateObject
    // call below.
    RegisterBaseObjectClasses();
    RegisterMiniGameClasses();
    // The table covers both ranges, each id once.
    std::set<int32_t> seen;
    // std::set::insert answers false in .second for an id already seen, so a row repeating an
    // earlier id is reported with that id.
    for (const SClassRow& r : kTable)
        EXPECT_TRUE(seen.insert(r.nClassID).second) << "listed twice: " << r.nClassID;
    // The short-circuit lets 35 pass without a row. With the uniqueness check above, this loop and
    // the next make each id of both ranges, except 35, appear exactly once.
    for (int32_t id = 9; id <= 59; ++id)
        EXPECT_TRUE(id == 35 || Listed(id)) << id;
    for (int32_t id = 10000; id <= 10031; ++id)
        EXPECT_TRUE(Listed(id)) << id;

    // For each row the test makes the object, checks its class, its reported id and its type name,
    // and then disposes of it before the next row.
    for (const SClassRow& r : kTable) {
        CGLevelObject* object = CGLevelObject::CreateObject(r.nClassID);
        // ASSERT stops the test on a null result, so pfnIsClass never dereferences a null pointer.
        ASSERT_NE(object, nullptr) << r.nClassID;
        // Fails both when the id makes an unrelated class and when it makes a subclass of the
        // row's class.
        EXPECT_TRUE(r.pfnIsClass(object)) << r.nClassID;
        // The object's own report must agree with the id it was made from. For example,
        // CreateObject(11) must give a catalogue that answers 11.
        EXPECT_EQ(object->GetCLSID(), r.nClassID);
        // Only presence is checked: every listed id must have a type name, whatever its text.
        EXPECT_NE(CGLevelObject::GetObjectTypeName(r.nClassID), nullptr) << r.nClassID;
        // CleanUp runs before Release, the same order the other tests use for objects made by
        // CreateObject. The object is not touched after Release.
        object->CleanUp();
        object->Release();
    }
    // The system handler is not made by the factory.
    EXPECT_EQ(CGLevelObject::CreateObject(35), nullptr);
    // Every class the mini-game library registers is a row of the table.
    for (int32_t i = 0; i < GetMiniGameClassCount(); ++i)
        EXPECT_TRUE(Listed(GetMiniGameClassID(i))) << GetMiniGameClassID(i);
}
