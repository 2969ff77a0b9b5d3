// Grid games and a record that declares a huge grid: rows = columns = 0x50000000 and no cells, as
// the game's own writer stores it. The read is refused, or the game loads with no more rows x
// columns than the cells it holds (a 0 x 0 grid), so that Start, three updates and a drawing on the
// null device touch only the cells that exist: the device calls they make stay within a small
// multiple of those cells.
#include "engine/minigames/grid_buttons/game_digital_jump_level_object.h"
#include "engine/minigames/grid_buttons/game_exorbis_level_object.h"
#include "engine/minigames/grid_buttons/game_move_blocks_level_object.h"
#include "engine/minigames/grid_buttons/game_twistrix_level_object.h"
#include "engine/minigames/grid_buttons/game_two_mazed_level_object.h"
#include "engine/minigames/number_fill/game_fill_rect_level_object.h"
#include "engine/minigames/number_fill/game_jpn_mtrx_bw_level_object.h"
#include "engine/minigames/rotation/game_triple_rect_rotate_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/minigames/minigame_fixture.h"

#include <algorithm>

using namespace minigametest;

namespace {

constexpr int32_t kHuge = 0x50000000;

// One grid game: its class id and typed access to its sizes and the cells it holds.
struct SGridGame {
    int32_t nClassID;
    int32_t* (*pfnRows)(CGLevelObject& game);
    int32_t* (*pfnCols)(CGLevelObject& game);
    int64_t (*pfnCells)(CGLevelObject& game);
};

template <class T>
constexpr SGridGame GridGame(int32_t classId) {
    return SGridGame{
        classId,
        [](CGLevelObject& g) { return &static_cast<T&>(g).m_nRows; },
        [](CGLevelObject& g) { return &static_cast<T&>(g).m_nCols; },
        [](CGLevelObject& g) { return static_cast<int64_t>(static_cast<T&>(g).GetCellCount()); },
    };
}

// Exorbis holds its matrix as a list of cells.
constexpr SGridGame kExorbis{
    10022,
    [](CGLevelObject& g) { return &static_cast<CGGameExorbisLevelObject&>(g).m_nRows; },
    [](CGLevelObject& g) { return &static_cast<CGGameExorbisLevelObject&>(g).m_nCols; },
    [](CGLevelObject& g) {
        return static_cast<int64_t>(static_cast<CGGameExorbisLevelObject&>(g).GetCells().size());
    },
};

constexpr SGridGame kGridGames[] = {
    GridGame<CGGameTwistrixLevelObject>(10026),    GridGame<CGGameTripleRectRotateLevelObject>(10010),
    GridGame<CGGameDigitalJumpLevelObject>(10019), GridGame<CGGameFillRectLevelObject>(10011),
    GridGame<CGGameMoveBlocksLevelObject>(10018),  GridGame<CGGameTwoMazedLevelObject>(10025),
    GridGame<CGGameJpnMtrxBWLevelObject>(10017),   kExorbis,
};

class GridBounds : public CMiniGameTest {
protected:
    // Reads the record; when it loads, its grid must declare no more cells than it holds, and a
    // start, three updates and a drawing must make a number of device calls bounded by those cells.
    void ExpectBoundedFrames(const SGridGame& c, const Bytes& record) {
        CGLevelObject* read = ReadRecord(record);
        if (!read) return; // refused
        const int64_t rows = std::max(*c.pfnRows(*read), 0), cols = std::max(*c.pfnCols(*read), 0);
        const int64_t cells = c.pfnCells(*read);
        EXPECT_LE(rows * cols, cells) << "the loaded grid declares more cells than it holds";
        // A grid that does would be walked by every frame: its frames are not run.
        if (rows * cols <= cells) {
            plat::ClearGfxCalls();
            plat::SetGfxRecording(true);
            read->Start();
            for (int32_t i = 0; i < 3; ++i)
                read->OnTimeUpdate(0, 0.05f);
            read->Render(Renderer());
            plat::SetGfxRecording(false);
            EXPECT_LE(static_cast<int64_t>(plat::GetGfxCalls().size()), 64 + 16 * (cells + rows + cols));
        }
        read->CleanUp();
        read->Release();
    }
};

} // namespace

TEST_F(GridBounds, AHugeDeclaredGridWithoutCellsIsRefusedOrLoadsEmpty) {
    const struct {
        int32_t nRows;
        int32_t nCols;
    } shapes[] = {{kHuge, kHuge}, {1, 20000000}};
    for (const SGridGame& c : kGridGames) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE("class " + std::to_string(c.nClassID) + ", " + std::to_string(shape.nRows) + " x " +
                         std::to_string(shape.nCols));
            // The editor empties the board (0 x 0), then the sizes are stored huge: the writer's
            // record declares the grid and holds no cells.
            CGLevelObject* made = Place<CGLevelObject>(c.nClassID, u"grid");
            ASSERT_NE(made, nullptr);
            SetInt(*made, u"m_nRows", 0);
            SetInt(*made, u"m_nCols", 0);
            ASSERT_LE(c.pfnCells(*made), 1);
            *c.pfnRows(*made) = shape.nRows;
            *c.pfnCols(*made) = shape.nCols;
            const Bytes record = Record(*made);
            made->CleanUp();
            cur->RemoveChild(made);
            ExpectBoundedFrames(c, record);
        }
    }
}

TEST_F(GridBounds, TheSizeSettersRefuseAGridNoGameHolds) {
    for (const int32_t classId : {10026, 10010, 10019, 10011, 10018, 10017, 10025, 10022}) {
        CGLevelObject* game = Place<CGLevelObject>(classId, u"grid");
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(SetInt(*game, u"m_nRows", 2)) << classId;
        EXPECT_TRUE(SetInt(*game, u"m_nCols", 3)) << classId;
        for (const char16_t* side : {u"m_nRows", u"m_nCols"}) {
            EXPECT_FALSE(SetInt(*game, side, kHuge)) << classId;
            EXPECT_FALSE(SetInt(*game, side, 20000000)) << classId;
        }
        CEditParamValue v;
        ASSERT_TRUE(game->GetParam(u"m_nCols", v));
        EXPECT_EQ(v.m_nValue, 3) << classId;
        game->CleanUp();
        cur->RemoveChild(game);
    }
}
