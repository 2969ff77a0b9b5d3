// Property rows that several games share: the help row of the pick-and-place games and the
// painting, and the count and margin rows of the chain-reaction and number-pipes grids.
#include "engine/minigames/number_fill/chain_reaction_puzzle_level_object.h"
#include "engine/minigames/number_fill/game_number_pipes_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"

#include <string>

namespace minigametest {
namespace {

using SharedRows = CMiniGameTest;

// Class id, how the help text starts and how it ends.
struct SHelpCase {
    int32_t classId;
    const char16_t* start;
    const char16_t* end;
} constexpr kHelpCases[] = {
    {14, u"Тут будут правила создания миниигры", u"все ее команды"},      // jigsaw
    {40, u"Тут будут правила создания миниигры", u"все ее команды"},      // construct
    {22, u"Тайлы задаются геометриями", u"<имя_группы>_<имя_объекта>"},   // memorizer
    {44, u"Выгружаем Norm( без суфикса )", u"геометрии центром в 0."},    // triplets
    {45, u" Для миниигры нужны normal, over и select", u"этой краской."}, // painting
};

TEST_F(SharedRows, EachGameAnswersItsOwnWholeHelpText) {
    for (const SHelpCase& c : kHelpCases) {
        CGLevelObject* g = Place<CGLevelObject>(c.classId, u"help");
        ASSERT_NE(g, nullptr);
        CEditParamValue help;
        ASSERT_TRUE(g->GetParam(u"str_object_help", help)) << c.classId;
        EXPECT_EQ(help.m_nType, EPT_HELP_TEXT) << c.classId;
        const std::u16string text = help.m_strValue.GetText();
        const std::u16string start = c.start, end = c.end;
        EXPECT_EQ(text.compare(0, start.size(), start), 0) << c.classId;
        ASSERT_GE(text.size(), end.size()) << c.classId;
        EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0) << c.classId;
    }
}

// A count or margin set through the editor lays the grid out again: the cell width follows the
// new margin at once (each game divides its own rect its own way).
TEST_F(SharedRows, GridCountAndMarginRowsLayTheBoardOutAgain) {
    struct SCase {
        int32_t classId;
        float cellWidthWithMargin; // a 100-wide rect, 4 columns, margin 4
    };
    const SCase cases[] = {
        {CGChainReactionPuzzleLevelObject::kClassID, (100.0f - 4.0f) / 4.0f},
        {CGGameNumberPipesLevelObject::kClassID, (100.0f - 2.0f * 4.0f * 4.0f) / 4.0f},
    };
    for (const SCase& c : cases) {
        auto* g = Place<CGCellGridGameLevelObject>(c.classId, u"grid");
        ASSERT_NE(g, nullptr);
        if (auto* chain = dynamic_cast<CGChainReactionPuzzleLevelObject*>(g))
            chain->m_rcCellMatrix = CGRect{0.0f, 0.0f, 100.0f, 100.0f, 0.0f};
        g->m_rcGame = CGRect{0.0f, 0.0f, 100.0f, 100.0f, 0.0f};
        ASSERT_TRUE(SetInt(*g, u"m_dwNumColumns", 4)) << c.classId;
        ASSERT_TRUE(SetInt(*g, u"m_dwNumRows", 2)) << c.classId;
        EXPECT_FLOAT_EQ(g->m_fCellSizeX, 25.0f) << c.classId;
        CEditParamValue margin;
        margin.m_nType = EPT_FLOAT;
        margin.m_fValue = 4.0f;
        ASSERT_TRUE(g->SetParam(u"m_fMarginH", margin)) << c.classId;
        EXPECT_EQ(g->m_fMarginH, 4.0f) << c.classId;
        EXPECT_FLOAT_EQ(g->m_fCellSizeX, c.cellWidthWithMargin) << c.classId;
    }
}

} // namespace
} // namespace minigametest
