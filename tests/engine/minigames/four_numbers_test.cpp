// The four numbers, played through the level: a game at (100, 100) whose rect starts at (-100,
// -100), so that level points are the game's own; a 3 x 3 matrix of 100-unit cells from (50, 50);
// nine tiles (40-unit squares) resting right of it, glyphs drawn from 'A' to 'Z', ten shuffle
// steps. Generated tile 5 is fixed in cell 5.
#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/number_fill/four_numbers_puzzle_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/random_draws.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/state_probe.h"

#include <algorithm>
#include <map>

// The board's design, laid out by hand.
template <>
struct DI20::TStateProbe<DI20::CGFourNumbersPuzzleLevelObject> {
    using Game = CGFourNumbersPuzzleLevelObject;
    static CGRect& CellMatrix(Game& g) { return g.m_rcCellMatrix; }
    static uint16_t& StartSymbol(Game& g) { return g.m_chStartSymbol; }
    static uint16_t& EndSymbol(Game& g) { return g.m_chEndSymbol; }
    static uint32_t& ShuffleIterations(Game& g) { return g.m_dwNumShuffleIterations; }
    static TRefPtr<CGExpSimpleGeometryR>& TileGeometry(Game& g) { return g.m_pTileGeometry; }
    static CGString& SoundName(Game& g) { return g.m_strSndFilename; }
    static bool& EditingMode(Game& g) { return g.m_blEditingMode; }
    static TRefPtr<CParticleSystem>& Effect(Game& g) { return g.m_pPSEffect; }
};

namespace {

using namespace minigametest;
using Game = CGFourNumbersPuzzleLevelObject;
using Probe = TStateProbe<Game>;
using Tile = CGFourNumbersPuzzleElement;

class FourNumbers : public CMiniGameTest {
protected:
    Game* MakeGame(const char16_t* id = u"four", int32_t tiles = 9) {
        auto* g = Place<Game>(10000, id, 100.0f, 100.0f);
        g->m_rcGame = CGRect{-100.0f, -100.0f, 500.0f, 300.0f, 0.0f};
        Probe::CellMatrix(*g) = CGRect{50.0f, 50.0f, 350.0f, 350.0f, 0.0f};
        g->Resize(3, 3, true);
        Probe::StartSymbol(*g) = u'A';
        Probe::EndSymbol(*g) = u'Z';
        Probe::ShuffleIterations(*g) = 10;
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{-20.0f, -20.0f, 20.0f, 20.0f, 0.0f};
        spec.name = u"tile";
        Probe::TileGeometry(*g) =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(renderfix::MakeQuadGeometry(Renderer(), spec));
        for (int32_t i = 0; i < tiles; ++i) {
            auto* tile = new Tile();
            tile->m_vDefaultPos = CGVec3{400.0f + 50.0f * static_cast<float>(i % 3),
                                         60.0f + 50.0f * static_cast<float>(i / 3), 0.0f};
            tile->m_vPosition = tile->m_vDefaultPos;
            g->AddTile(tile);
            tile->Release();
        }
        Probe::SoundName(*g).Assign(SoundFile("lay.wav").c_str());
        g->LoadSounds();
        return g;
    }
    static CGVec3 Centre(const Game* g, int32_t cell) { return g->CellCentre(cell); }
    // Picks the tile up and drops it at the point, through the level.
    void Carry(const Tile* tile, float x, float y) {
        Click(tile->m_vPosition.x, tile->m_vPosition.y);
        Click(x, y);
    }
    // The tile built for the cell, loose or laid.
    static Tile* ForCell(const Game* g, int32_t cell) {
        for (int32_t i = 0; i < g->GetLooseCount(); ++i)
            if (g->PeekLoose(i)->m_nSolutionCell == cell) return g->PeekLoose(i);
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            if (g->PeekCell(i) && g->PeekCell(i)->m_nSolutionCell == cell) return g->PeekCell(i);
        return nullptr;
    }
    static bool Done(const Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(FourNumbers, StartGeneratesMatchingGlyphsAndShufflesReplayablyAndTheLastLayCompletes) {
    Game* g = MakeGame();
    SeedRandom(7);
    StartLevel();
    ASSERT_EQ(g->GetLooseCount(), 8);
    ASSERT_NE(g->PeekCell(5), nullptr);
    EXPECT_EQ(g->PeekCell(5)->m_nSolutionCell, 5);
    EXPECT_FALSE(g->PeekCell(5)->m_blDrag);
    // Neighbours of the generated layout share their touching glyphs; every glyph lies in range.
    for (int32_t cell = 0; cell < 9; ++cell) {
        const Tile* t = ForCell(g, cell);
        ASSERT_NE(t, nullptr) << cell;
        for (uint16_t glyph : t->m_chGlyphs) {
            EXPECT_GE(glyph, u'A');
            EXPECT_LE(glyph, u'Z');
        }
        if (cell % 3 < 2) {
            EXPECT_EQ(t->m_chGlyphs[Tile::EdgeRight], ForCell(g, cell + 1)->m_chGlyphs[Tile::EdgeLeft])
                << cell;
        }
        if (cell < 6) {
            EXPECT_EQ(t->m_chGlyphs[Tile::EdgeBottom], ForCell(g, cell + 3)->m_chGlyphs[Tile::EdgeTop])
                << cell;
        }
    }
    // The same seed on the same tiles draws the same glyphs and the same places.
    Game* again = MakeGame(u"again");
    SeedRandom(7);
    again->Init();
    bool moved = false;
    for (int32_t i = 0; i < 8; ++i) {
        const Tile *a = g->PeekLoose(i), *b = again->PeekLoose(i);
        EXPECT_EQ(std::u16string(a->m_chGlyphs, a->m_chGlyphs + 4),
                  std::u16string(b->m_chGlyphs, b->m_chGlyphs + 4));
        EXPECT_EQ(a->m_vDefaultPos.x, b->m_vDefaultPos.x);
        EXPECT_EQ(a->m_vDefaultPos.y, b->m_vDefaultPos.y);
        EXPECT_EQ(a->m_vPosition.x, a->m_vDefaultPos.x);
        // A tile built for cell s started at place s.
        moved = moved || a->m_vDefaultPos.x != 400.0f + 50.0f * static_cast<float>(a->m_nSolutionCell % 3);
    }
    EXPECT_TRUE(moved) << "the shuffle moved no place";
    again->CleanUp();
    cur->RemoveChild(again);

    for (int32_t cell : {0, 1, 2, 3, 4, 6, 7, 8}) {
        EXPECT_FALSE(Done(g)) << cell;
        g->PeekSound()->StopNow();
        const CGVec3 c = Centre(g, cell);
        Carry(ForCell(g, cell), c.x, c.y);
        EXPECT_EQ(g->PeekCell(cell), ForCell(g, cell)) << cell;
        EXPECT_TRUE(Playing(g->PeekSound())) << cell;
    }
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetLooseCount(), 0);
    // Solved: clicks are refused; a reset is silent and moves nothing.
    EXPECT_FALSE(g->OnMouseLBtnDown(Centre(g, 0).x, Centre(g, 0).y, 0));
    g->PeekSound()->StopNow();
    EXPECT_TRUE(SendCmdString(u"four", u"reset"));
    EXPECT_FALSE(Playing(g->PeekSound()));
    EXPECT_NE(g->PeekCell(0), nullptr);
}

TEST_F(FourNumbers, AShuffleStopsAfterAFewExchangesPerLooseTileWhateverItsIterationCount) {
    Game* g = MakeGame();
    // No glyph range: Init draws for the shuffle alone, two draws an exchange.
    Probe::StartSymbol(*g) = u'B';
    Probe::EndSymbol(*g) = u'A';
    constexpr int32_t kLoose = 9, kMost = 64 * kLoose;
    struct SCase {
        int32_t nIterations;
        int32_t nExchanges;
    };
    for (const SCase c :
         {SCase{10, 10}, SCase{kMost, kMost}, SCase{kMost + 1, kMost}, SCase{-1, kMost}, SCase{0, 0}}) {
        SeedRandom(3);
        ASSERT_TRUE(SetInt(*g, u"m_dwNumShuffleIterations", c.nIterations));
        ASSERT_EQ(g->GetLooseCount(), kLoose);
        EXPECT_EQ(DrawsSince(3, 2 * kMost + 2), 2 * c.nExchanges) << c.nIterations;
    }
    // The count the setter kept is saved and read back.
    auto* back = SaveAndReload<Game>(u"four");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Probe::ShuffleIterations(*back), 0u);
    ASSERT_TRUE(SetInt(*g, u"m_dwNumShuffleIterations", -1));
    back = SaveAndReload<Game>(u"four");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Probe::ShuffleIterations(*back), 0xFFFFFFFFu);
}

TEST_F(FourNumbers, DropsThatDoNotFitFlyBackAndLaidTilesCanBeTakenAgain) {
    Game* g = MakeGame();
    StartLevel();
    const Tile* fixed = g->PeekCell(5);
    // A tile whose right glyph differs from the fixed tile's left one.
    Tile* odd = nullptr;
    for (int32_t i = 0; i < g->GetLooseCount() && !odd; ++i)
        if (g->PeekLoose(i)->m_chGlyphs[Tile::EdgeRight] != fixed->m_chGlyphs[Tile::EdgeLeft])
            odd = g->PeekLoose(i);
    ASSERT_NE(odd, nullptr);
    struct SDrop {
        const char* szWhy;
        float x, y;
    } const drops[] = {
        {"left of the matrix", 30.0f, 100.0f},
        {"above the matrix", 100.0f, 30.0f},
        {"beyond the last column", 370.0f, 100.0f},
        {"beyond the last row", 100.0f, 370.0f},
        {"an occupied cell", Centre(g, 5).x, Centre(g, 5).y},
        {"a glyph that does not match", Centre(g, 4).x, Centre(g, 4).y},
    };
    for (const SDrop& d : drops) {
        Carry(odd, d.x, d.y);
        EXPECT_EQ(odd->m_vPosition.x, odd->m_vDefaultPos.x) << d.szWhy;
        EXPECT_EQ(odd->m_vPosition.y, odd->m_vDefaultPos.y) << d.szWhy;
        EXPECT_EQ(g->PeekHeld(), nullptr) << d.szWhy;
        EXPECT_EQ(g->PeekCell(4), nullptr) << d.szWhy;
        EXPECT_EQ(g->GetLooseCount(), 8) << d.szWhy;
    }
    // The fixed tile cannot be picked up.
    Click(Centre(g, 5).x, Centre(g, 5).y);
    EXPECT_EQ(g->PeekHeld(), nullptr);
    // Any tile fits an empty neighbourhood; taken again, it leaves its cell.
    Tile* t0 = ForCell(g, 0);
    Carry(t0, Centre(g, 0).x, Centre(g, 0).y);
    EXPECT_EQ(g->PeekCell(0), t0);
    EXPECT_EQ(g->GetLooseCount(), 7);
    Click(Centre(g, 0).x, Centre(g, 0).y);
    EXPECT_EQ(g->PeekHeld(), t0);
    EXPECT_EQ(g->PeekCell(0), nullptr);
    EXPECT_EQ(g->GetLooseCount(), 8);
    // A reset sends the held tile home; the fixed tile stays.
    EXPECT_TRUE(SendCmdString(u"four", u"reset"));
    EXPECT_EQ(g->PeekHeld(), nullptr);
    EXPECT_EQ(t0->m_vPosition.x, t0->m_vDefaultPos.x);
    EXPECT_EQ(g->PeekCell(5), fixed);
}

TEST_F(FourNumbers, ExtraTilesEditModeAndTheSkip) {
    // Ten tiles on nine cells: the tenth gets no glyphs and no cell; the skip leaves it loose.
    Game* g = MakeGame(u"four", 10);
    StartLevel();
    Tile* extra = ForCell(g, -1);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(std::u16string(extra->m_chGlyphs, extra->m_chGlyphs + 4), std::u16string(4, u'\0'));
    // It fits only where no laid neighbour shows a glyph: cell 0 next to nothing laid.
    Carry(extra, Centre(g, 0).x, Centre(g, 0).y);
    EXPECT_EQ(g->PeekCell(0), extra);
    // Cell 4 lies next to the fixed tile.
    Click(Centre(g, 0).x, Centre(g, 0).y);
    Click(Centre(g, 4).x, Centre(g, 4).y);
    EXPECT_EQ(g->PeekCell(4), nullptr);

    // Edit mode: dragging moves the default place and the release ends the hold.
    Probe::EditingMode(*g) = true;
    Tile* t = ForCell(g, 1);
    const CGVec3 home = t->m_vDefaultPos;
    Move(home.x, home.y);
    level->OnMouseLBtnDown(CGVec2(home.x, home.y), 0);
    Move(home.x + 10.0f, home.y + 5.0f);
    level->OnMouseLBtnUp(CGVec2(home.x + 10.0f, home.y + 5.0f), 0);
    EXPECT_EQ(g->PeekHeld(), nullptr);
    EXPECT_EQ(t->m_vDefaultPos.x, home.x + 10.0f);
    EXPECT_EQ(t->m_vDefaultPos.y, home.y + 5.0f);
    Probe::EditingMode(*g) = false;

    EXPECT_TRUE(SendCmd(u"four", 13));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetLooseCount(), 1);
    EXPECT_EQ(g->PeekLoose(0), extra);
    for (int32_t cell = 0; cell < 9; ++cell)
        EXPECT_EQ(g->PeekCell(cell)->m_nSolutionCell, cell);
    EXPECT_EQ(g->GetParamCount(), 39 + 33);
}

TEST_F(FourNumbers, GlyphsAreDrawnWithTheFramesFont) {
    auto font = rendertest::MakeRecordingFont(Renderer());
    m_gui->SetFont(u"glyphs", font.Get());
    // A tenth tile gets glyphs 0, which draw nothing.
    Game* g = MakeGame(u"four", 10);
    CEditParamValue name;
    name.m_nType = EPT_STRING;
    name.m_strValue.Assign(u"glyphs");
    EXPECT_TRUE(g->SetParam(u"m_strFontName", name));
    StartLevel();
    DrawCalls();
    // Four glyphs for each of the nine generated tiles, the laid tile first.
    ASSERT_EQ(font->m_arrCalls.size(), 36u);
    const Tile* fixed = g->PeekCell(5);
    EXPECT_EQ(font->m_arrCalls[0].text, std::u16string(1, static_cast<char16_t>(fixed->m_chGlyphs[0])));
    EXPECT_EQ(font->m_arrCalls[0].flags, 3);
    m_gui->SetFont(u"glyphs", nullptr);
}

TEST_F(FourNumbers, ASavedGameKeepsItsLaidTilesUnsolved) {
    Game* g = MakeGame();
    StartLevel();
    for (int32_t cell : {0, 1, 2, 3})
        Carry(ForCell(g, cell), Centre(g, cell).x, Centre(g, cell).y);
    EXPECT_TRUE(StateRoundTrip(*g));
    Game* back = SaveAndReload<Game>(u"four");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsSolved());
    EXPECT_EQ(back->GetLooseCount(), 4);
    for (int32_t cell : {0, 1, 2, 3, 5})
        ASSERT_NE(back->PeekCell(cell), nullptr) << cell;
    for (int32_t cell : {4, 6, 7, 8}) {
        EXPECT_FALSE(Done(back));
        const Tile* t = ForCell(back, cell);
        back->OnMouseOver(t->m_vPosition.x, t->m_vPosition.y, 0);
        back->OnMouseLBtnDown(t->m_vPosition.x, t->m_vPosition.y, 0);
        back->OnMouseOver(Centre(back, cell).x, Centre(back, cell).y, 0);
        back->OnMouseLBtnDown(Centre(back, cell).x, Centre(back, cell).y, 0);
    }
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(back->IsSolved());
}

TEST_F(FourNumbers, CutHostileAndOverfullRecordsAreRefused) {
    Game* g = MakeGame(u"four", 2);
    Probe::SoundName(*g).Empty();
    g->Resize(2, 1, true);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGFourNumbersPuzzleLevelObject::Load");
    // From the end: no scenery (4), two empty cells (8), the rows, columns and cell count (12),
    // two loose tiles (4 + 88).
    const size_t cells = record.size() - 4 - 8 - 12, loose = cells - 88 - 4;
    ExpectHostileCountsRefused(record, loose);
    ExpectHostileCountsRefused(record, cells);
    EXPECT_FALSE(Reads(Patched(record, cells, 3)));
    EXPECT_TRUE(LogHas(u"cells beyond columns x rows"));
    // A geometry whose class word is not 1.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(Probe::TileGeometry(*g)), 2);
}

} // namespace

namespace {

TEST_F(FourNumbers, EachLayStartsACopyOfTheEffectAndUnknownEffectTypesAreRefused) {
    RegisterParticleSystemClasses();
    Game* g = MakeGame();
    CParticleSystem* system = CreateParticleSystem(EPST_GENERAL, Renderer());
    ASSERT_NE(system, nullptr);
    Probe::Effect(*g) = TRefPtr<CParticleSystem>::Adopt(system);
    StartLevel();
    for (int32_t cell : {0, 1})
        Carry(ForCell(g, cell), Centre(g, cell).x, Centre(g, cell).y);
    EXPECT_EQ(g->GetEffectCount(), 2);
    Tick(0.1f);

    Probe::SoundName(*g).Empty();
    const Bytes record = Record(*g);
    ASSERT_TRUE(Reads(record));
    CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(WriteParticleSystem(system, f));
    const Bytes effect(f.GetData(), f.GetData() + f.GetSize(false));
    const auto found = std::search(record.begin(), record.end(), effect.begin(), effect.end());
    ASSERT_NE(found, record.end());
    EXPECT_FALSE(Reads(Patched(record, static_cast<size_t>(found - record.begin()), 999)));
    EXPECT_TRUE(LogHas(u"effect"));
}

} // namespace
