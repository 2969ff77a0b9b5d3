// The property tables of the logic-driven games: own row counts, section titles and end markers,
// and the dice's refusal of values of another type.
#include "engine/minigames/logic/game_dice_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/support/param_values.h"

using namespace minigametest;

namespace {

// The base fixture is enough: each case creates its object by class ID.
class LogicGameParams : public CMiniGameTest {};

} // namespace

TEST_F(LogicGameParams, OwnRowsSitBetweenTheirSectionTitleAndEndMarker) {
    const struct {
        int32_t classId;
        int32_t ownRows;
        const char16_t* title;
    } cases[] = {
        {20, 11, u"GameSound Level Object"},
        {21, 21, u"GameDice Level Object"},
        {57, 26, u"GameMouseHole"},
        {10014, 20, u"GameSudoku Level Object"},
        {10029, 17, u"RedodEdidi Level Object"},
    };
    // Each class has 39 inherited rows first, then its own block from the title at index 39 to __
    // plus the title at count - 1; asking for a name at count answers null. For the dice, 39 + 21
    // = 60 rows, the title at 39 and the end marker at 59.
    for (const auto& c : cases) {
        CGLevelObject* object = CGLevelObject::CreateObject(c.classId);
        ASSERT_NE(object, nullptr) << c.classId;
        const int32_t count = object->GetParamCount();
        EXPECT_EQ(count, 39 + c.ownRows) << c.classId;
        EXPECT_EQ(std::u16string(object->GetParamName(39)), c.title) << c.classId;
        EXPECT_EQ(std::u16string(object->GetParamName(count - 1)), u"__" + std::u16string(c.title))
            << c.classId;
        EXPECT_EQ(object->GetParamType(c.title), EPT_SECTION_BEGIN);
        EXPECT_EQ(object->GetParamName(count), nullptr);
        object->CleanUp();
        object->Release();
    }
}

TEST_F(LogicGameParams, TheDiceRefusesValuesOfAnotherType) {
    auto* dice = Place<CGGameDiceLevelObject>(21, u"dice");
    testsupport::SIntValue number(3);
    // An integer value is refused for a vector, a string, a float and a rect name alike.
    for (const char16_t* name :
         {u"m_vPos", u"m_strFontName", u"m_fDelayAfterFirstStep", u"m_arrCheckRects_9"})
        EXPECT_FALSE(dice->SetParam(name, number)) << Utf16ToUtf8(name);
    CEditParamValue rect;
    rect.m_nType = EPT_RECT;
    rect.m_rcValue = CGRect{1.0f, 2.0f, 3.0f, 4.0f, 0.0f};
    // The same rect name takes a rect value, and the suffix _9 reaches element 9 of
    // m_arrCheckRects for both set and get.
    EXPECT_TRUE(dice->SetParam(u"m_arrCheckRects_9", rect));
    EXPECT_EQ(dice->m_arrCheckRects[9].right, 3.0f);
    CEditParamValue back;
    EXPECT_TRUE(dice->GetParam(u"m_arrCheckRects_9", back));
    EXPECT_EQ(back.m_rcValue.bottom, 4.0f);
    testsupport::SFloatValue delay(1.5f);
    EXPECT_TRUE(dice->SetParam(u"m_fDelayAfterFirstStep", delay));
    EXPECT_EQ(dice->m_fDelayAfterFirstStep, 1.5f);
}
