// The board limit the picture-tile games share: Game 15, Simple 15 and the catalogue count the
// same cells for one size, and none of them plays a board past 65536 cells or without a side.
#include "engine/minigames/sliding/catalog_level_object.h"
#include "engine/minigames/sliding/game15_level_object.h"
#include "engine/minigames/sliding/game_simple15_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"

using namespace minigametest;

namespace {

class SlidingTileBoards : public CMiniGameTest {};

struct SBoardCase {
    int32_t rows, cols, cells;
};
constexpr SBoardCase kBoards[] = {{3, 4, 12}, {256, 256, 65536}, {256, 257, 0}, {65536, 2, 0},    {0, 5, 0},
                                  {5, 0, 0},  {-1, 3, 0},        {1, 1, 1},     {1, 65536, 65536}};

TEST_F(SlidingTileBoards, EveryGameCountsTheSameCellsAndRefusesTheSameBoards) {
    auto* game15 = Place<CGGame15LevelObject>(9, u"g15");
    auto* simple15 = Place<CGGameSimple15LevelObject>(24, u"s15");
    auto* catalog = Place<CGCatalogLevelObject>(11, u"cat");
    catalog->m_rcGame = CGRect{0, 0, 32, 32, 0};
    catalog->m_fRealTileWidth = catalog->m_fRealTileHeight = 32.0f;
    catalog->AddRightTile(0, 0, u"");
    for (const SBoardCase& c : kBoards) {
        game15->m_nRows = simple15->m_nRows = catalog->m_nRealRows = c.rows;
        game15->m_nCols = simple15->m_nCols = catalog->m_nRealCols = c.cols;
        EXPECT_EQ(game15->GetCellCount(), c.cells) << c.rows << "x" << c.cols;
        EXPECT_EQ(simple15->GetCellCount(), c.cells) << c.rows << "x" << c.cols;
        // The catalogue marks a found tile only on a board it plays.
        catalog->Reset();
        catalog->OnMouseLBtnDown(116.0f, 116.0f, 0);
        EXPECT_EQ(catalog->GetToFind(), c.cells > 0 ? 0 : 1) << c.rows << "x" << c.cols;
    }
}

} // namespace
