// The catalogue: right and wrong clicks, the logic variables set at once, scrolling with the marks
// kept on their cells, completion, no skip, cells past the catalogue, saved games and damaged
// records.
#include "engine/minigames/sliding/catalog_level_object.h"
#include "engine/scene/logic_variable.h"
#include "tests/engine/minigames/minigame_fixture.h"

using namespace minigametest;

namespace {

class Catalog : public CMiniGameTest {
protected:
    // A 1 x 4 catalogue of 32-pixel pictures shown two at a time from (100, 100), scrolled by two,
    // with the right tiles (0, 1) "v1" and (0, 3) "v2".
    CGCatalogLevelObject* MakeCatalog() {
        auto* c = Place<CGCatalogLevelObject>(11, u"cat");
        c->m_nAvailableFlags |= kMiniGameDoneFlags;
        c->m_rcGame = CGRect{0, 0, 64, 32, 0};
        c->m_nRealRows = 1;
        c->m_nRealCols = 4;
        c->m_nShowRows = 1;
        c->m_nShowCols = 2;
        c->m_nDeltaColScroll = 2;
        c->AddRightTile(0, 1, u"v1");
        c->AddRightTile(0, 3, u"v2");
        c->m_strStateTexFilename.Assign(Picture("sheet.png", 128, 32).c_str());
        c->m_strOverTexFilename.Assign(Picture("over.png", 128, 32).c_str());
        c->m_strCheckTexFilename.Assign(Picture("check.png", 64, 32).c_str());
        c->m_strRightSndFilename.Assign(SoundFile("right.wav").c_str());
        c->m_strWrongSndFilename.Assign(SoundFile("wrong.wav").c_str());
        c->PrecacheResources(Renderer(), Sound());
        c->LoadSounds();
        v1 = AddVar(*cur, u"v1", false);
        v2 = AddVar(*cur, u"v2", false);
        return c;
    }
    // The centre of window column k.
    static float X(int32_t k) { return 100.0f + 32.0f * static_cast<float>(k) + 16.0f; }
    static constexpr float kYMid = 116.0f;

    CGBasicLogicVariable* v1 = nullptr;
    CGBasicLogicVariable* v2 = nullptr;
};

} // namespace

TEST_F(Catalog, RightTilesSetTheirVariablesScrollingKeepsTheMarksAndTheLastCompletes) {
    CGCatalogLevelObject* c = MakeCatalog();
    EXPECT_FALSE(c->IsInputConsumed()); // nothing to find before the first Reset
    StartLevel();
    EXPECT_EQ(c->GetToFind(), 2);

    Click(X(1), kYMid);
    EXPECT_EQ(c->GetMark(1), 1);
    EXPECT_TRUE(v1->GetValue());
    EXPECT_TRUE(Playing(c->PeekRightSound()));
    EXPECT_EQ(c->m_nFlags & kMiniGameDoneFlags, 0u);

    Click(X(0), kYMid);
    EXPECT_EQ(c->GetMark(0), 2);
    EXPECT_TRUE(Playing(c->PeekWrongSound()));
    // Both shown cells carry a mark: two pictures and two marks.
    EXPECT_EQ(Draw(), 4);

    // No skip.
    SendCmd(u"cat", kMiniGameCmdDoSkip);
    SendCmdString(u"cat", u"skip_btn");
    EXPECT_EQ(c->GetToFind(), 1);

    EXPECT_TRUE(SendCmdString(u"cat", u"left"));
    EXPECT_EQ(c->GetFirstCol(), 2);
    SendCmdString(u"cat", u"left");
    EXPECT_EQ(c->GetFirstCol(), 2);
    EXPECT_EQ(Draw(), 2); // cells 2 and 3, unmarked
    EXPECT_EQ(c->GetMark(1), 1);
    EXPECT_EQ(c->GetMark(0), 2);

    Click(X(1), kYMid);
    EXPECT_EQ(c->GetMark(3), 1);
    EXPECT_TRUE(v2->GetValue());
    EXPECT_EQ(c->GetToFind(), 0);
    EXPECT_EQ(c->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_FALSE(c->IsInputConsumed());
    EXPECT_FALSE(c->OnMouseLBtnDown(X(0), kYMid, 0));

    // "right" scrolls back; a text-less command counts as "left".
    SendCmdString(u"cat", u"right");
    EXPECT_EQ(c->GetFirstCol(), 0);
    SendCmdString(u"cat", nullptr);
    EXPECT_EQ(c->GetFirstCol(), 2);
}

TEST_F(Catalog, AWrongMarkStaysAndCellsPastTheCatalogueTakeNothing) {
    CGCatalogLevelObject* c = MakeCatalog();
    StartLevel();
    Click(X(0), kYMid);
    ASSERT_EQ(c->GetMark(0), 2);
    Click(X(0), kYMid);
    EXPECT_EQ(c->GetMark(0), 2);
    EXPECT_EQ(c->GetToFind(), 2);

    // A window of three from column 2 reaches past the last column: only cells 2 and 3 show.
    c->m_nShowCols = 3;
    c->m_rcGame.right = 96;
    SendCmdString(u"cat", u"left");
    EXPECT_EQ(c->CellAt(X(2), kYMid), -1);
    EXPECT_EQ(c->CellAt(X(1), kYMid), 3);
    EXPECT_EQ(Draw(), 2);
    EXPECT_TRUE(c->OnMouseLBtnDown(X(2), kYMid, 0) == false);
    EXPECT_EQ(c->GetMark(0), 2);
}

TEST_F(Catalog, ASavedGameKeepsMarksAndTheRestCompletes) {
    CGCatalogLevelObject* c = MakeCatalog();
    StartLevel();
    Click(X(1), kYMid);
    Click(X(0), kYMid);
    SendCmdString(u"cat", u"left");
    auto* back = SaveAndReload<CGCatalogLevelObject>(u"cat");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFirstCol(), 2);
    EXPECT_EQ(back->GetMark(1), 1);
    EXPECT_EQ(back->GetMark(0), 2);
    EXPECT_EQ(back->GetToFind(), 1);
    EXPECT_TRUE(back->OnMouseLBtnDown(X(1), kYMid, 0));
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*c));
}

TEST_F(Catalog, CutOrHostileRecordsAreRefused) {
    CGCatalogLevelObject* c = MakeCatalog();
    c->m_strRightSndFilename.Empty();
    c->m_strWrongSndFilename.Empty();
    StartLevel();
    const Bytes record = Record(*c);
    ExpectEveryCutRefused(record, u"CGCatalogLevelObject::Load");
    // Marks: count, four values, then the count still to find.
    const size_t marksAt = record.size() - 4 - 4 * 4 - 4;
    ExpectHostileCountsRefused(record, marksAt);
    // Right tiles: their count follows the two scroll steps (before two tiles of 4 + 8 + 4 + 4
    // bytes, two empty sound names and the marks).
    const size_t tilesAt = marksAt - 8 - 2 * (4 + 8 + 4 + 4) - 4;
    ExpectHostileCountsRefused(record, tilesAt);
}
