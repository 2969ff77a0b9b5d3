// The number pipes, played through the level: a field (0, 0)-(200, 200) at (100, 100) of 2 x 2 cells
// of 100 units, the number 2 in cells 0 and 3, the true state a loop around the whole field, and a
// built square for each of the fourteen pipe pieces.
#include "engine/minigames/number_fill/game_number_pipes_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>

namespace {

using namespace minigametest;
using Game = CGGameNumberPipesLevelObject;
using Cell = CGGameNumberPipesElement;

constexpr int32_t L = Cell::SideLeft, T = Cell::SideTop, R = Cell::SideRight, B = Cell::SideBottom;

struct SSide {
    int32_t nCell, nSide;
};
// The loop around the 2 x 2 field, in an order that never lets three segments meet.
constexpr SSide kLoop[] = {{0, T}, {1, T}, {1, R}, {3, R}, {3, B}, {2, B}, {2, L}, {0, L}};

class NumberPipes : public CMiniGameTest {
protected:
    CGExpSimpleGeometryR* Piece() {
        renderfix::QuadGeometrySpec spec;
        spec.build = true;
        spec.simpleMaterial = true;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    static Cell* NewCell(int32_t metric) {
        auto* cell = new Cell();
        cell->m_nCellMetric = metric;
        return cell;
    }
    // A cols x rows field of 100-unit cells with the metrics; the true state (when given) as
    // separate cells carrying the sides.
    Game* MakeGame(int32_t cols, int32_t rows, std::vector<int32_t> metrics,
                   const std::vector<SSide>& truth = {}) {
        auto* g = Place<Game>(10002, u"pipes", 100.0f, 100.0f);
        g->m_rcGame =
            CGRect{0.0f, 0.0f, 100.0f * static_cast<float>(cols), 100.0f * static_cast<float>(rows), 0.0f};
        g->m_dwNumColumns = cols;
        g->m_dwNumRows = rows;
        for (int32_t metric : metrics) {
            Cell* cell = NewCell(metric);
            g->AddCell(cell);
            cell->Release();
        }
        if (!truth.empty()) {
            for (int32_t metric : metrics) {
                Cell* cell = NewCell(metric);
                g->AddTrueCell(cell);
                cell->Release();
            }
            for (const SSide& s : truth) {
                Cell* cell = g->PeekTrueCell(s.nCell);
                cell->m_blSide[s.nSide] = true;
                ++cell->m_nSideCount;
            }
        }
        for (int32_t i = 0; i < 14; ++i) {
            auto* entry = new CGEnvGeometry();
            CGExpSimpleGeometryR* piece = Piece();
            entry->SetGeometry(piece);
            ReleaseRef(piece);
            g->PipesGeometry().AppendRef(entry);
            entry->Release();
        }
        g->m_strSndFilename.Assign(SoundFile("toggle.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        return g;
    }
    Game* MakeField() { return MakeGame(2, 2, {2, -1, -1, 2}, {std::begin(kLoop), std::end(kLoop)}); }
    // The frame point just inside the side of the cell (10 units from it).
    static CGVec2 NearSide(const Game* g, int32_t cell, int32_t side) {
        const int32_t cols = g->m_dwNumColumns;
        const float cx = 100.0f + 100.0f * static_cast<float>(cell % cols) + 50.0f;
        const float cy = 100.0f + 100.0f * static_cast<float>(cell / cols) + 50.0f;
        return CGVec2{cx + (side == L   ? -40.0f
                            : side == R ? 40.0f
                                        : 0.0f),
                      cy + (side == T   ? -40.0f
                            : side == B ? 40.0f
                                        : 0.0f)};
    }
    // Hovers near the side and clicks through the level; whether the toggle sound started.
    bool Toggle(Game* g, SSide s) {
        g->PeekSound()->StopNow();
        const CGVec2 p = NearSide(g, s.nCell, s.nSide);
        Click(p.x, p.y);
        return Playing(g->PeekSound());
    }
    // The same on an object outside the played level.
    static void ToggleDirect(Game* g, SSide s) {
        const CGVec2 p = NearSide(g, s.nCell, s.nSide);
        g->OnMouseOver(p.x, p.y, 0);
        g->OnMouseLBtnDown(p.x, p.y, 0);
    }
    static bool Done(const Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(NumberPipes, HoveringNearSidesAndClickingLaysTheLoopAndCompletes) {
    Game* g = MakeField();
    StartLevel();
    EXPECT_FLOAT_EQ(g->PeekCell(3)->m_vPos.x, 150.0f);
    for (size_t i = 0; i < std::size(kLoop); ++i) {
        EXPECT_FALSE(Done(g)) << i;
        EXPECT_TRUE(Toggle(g, kLoop[i])) << i;
        EXPECT_EQ(g->GetSelectedSide(), kLoop[i].nSide);
    }
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    // Shared sides count on both cells: every cell holds two segments.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(g->PeekCell(i)->m_nSideCount, 2) << i;
    // Solved: hovering selects nothing, "reset" does nothing.
    const CGVec2 p = NearSide(g, 0, T);
    EXPECT_TRUE(g->OnMouseOver(p.x, p.y, 0));
    EXPECT_EQ(g->GetSelectedCell(), -1);
    EXPECT_TRUE(SendCmdString(u"pipes", u"reset"));
    EXPECT_EQ(g->PeekCell(0)->m_nSideCount, 2);
}

TEST_F(NumberPipes, TheSolutionTestAndTheSelectionRules) {
    struct SCase {
        const char* szName;
        int32_t nCols, nRows;
        std::vector<int32_t> metrics;
        std::vector<SSide> sides;
        bool blSolved;
    } const cases[] = {
        {"1 x 1 with 4", 1, 1, {4}, {{0, T}, {0, R}, {0, B}, {0, L}}, true},
        {"1 x 1 with 3", 1, 1, {3}, {{0, T}, {0, R}, {0, B}, {0, L}}, false},
        {"no segments", 2, 1, {0, -1}, {}, false},
        {"two loops", 3, 1, {}, {{0, T}, {0, R}, {0, B}, {2, T}, {2, R}, {2, B}, {2, L}, {0, L}}, false},
        {"an open path", 2, 2, {}, {{0, T}, {1, T}, {1, R}}, false},
        {"the loop around 2 x 1", 2, 1, {-1, 3}, {{0, T}, {1, T}, {1, R}, {1, B}, {0, B}, {0, L}}, true},
    };
    for (const SCase& c : cases) {
        std::vector<int32_t> metrics = c.metrics;
        metrics.resize(static_cast<size_t>(c.nCols * c.nRows), -1);
        Game* g = MakeGame(c.nCols, c.nRows, metrics);
        g->Layout();
        for (const SSide& s : c.sides)
            ToggleDirect(g, s);
        EXPECT_EQ(g->IsSolved(), c.blSolved) << c.szName;
        EXPECT_EQ(g->IsSolutionMet(), c.blSolved) << c.szName;
        g->CleanUp();
        cur->RemoveChild(g);
    }

    Game* g = MakeField();
    StartLevel();
    // Two segments meeting at the centre corner: the sides touching it there cannot be laid.
    ToggleDirect(g, {0, R});
    ToggleDirect(g, {0, B});
    for (SSide s : {SSide{3, L}, SSide{3, T}}) {
        const CGVec2 p = NearSide(g, s.nCell, s.nSide);
        EXPECT_FALSE(g->OnMouseOver(p.x, p.y, 0));
        EXPECT_FALSE(g->OnMouseLBtnDown(p.x, p.y, 0));
    }
    // A laid side can always be taken away.
    ToggleDirect(g, {0, R});
    EXPECT_FALSE(g->PeekCell(0)->m_blSide[R]);
    EXPECT_FALSE(g->PeekCell(1)->m_blSide[L]);

    struct SPoint {
        const char* szName;
        float x, y;
        int32_t nCell, nSide;
    } const points[] = {
        {"the diagonal picks left", 130.0f, 130.0f, 0, L},
        {"the other diagonal picks right", 170.0f, 130.0f, 0, R},
        {"left of the field is column 0", 60.0f, 150.0f, 0, L},
        {"above the field is row 0", 250.0f, 40.0f, 1, T},
        {"beyond the field is the last column", 340.0f, 250.0f, 3, R},
    };
    for (const SPoint& p : points) {
        EXPECT_TRUE(g->OnMouseOver(p.x, p.y, 0)) << p.szName;
        EXPECT_EQ(g->GetSelectedCell(), p.nCell) << p.szName;
        EXPECT_EQ(g->GetSelectedSide(), p.nSide) << p.szName;
    }
    EXPECT_FALSE(g->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(g->GetSelectedCell(), -1);
    EXPECT_FALSE(g->OnMouseLBtnDown(150, 150, 0));

    // "Save True State" shares the cells until the level is read back.
    CEditParamValue any;
    EXPECT_TRUE(g->SetParam(u"m_btnSaveTrueState", any));
    ToggleDirect(g, {0, T});
    EXPECT_TRUE(g->PeekTrueCell(0)->m_blSide[T]);
    Game* back = SaveAndReload<Game>(u"pipes");
    ASSERT_NE(back, nullptr);
    ToggleDirect(back, {0, T});
    EXPECT_FALSE(back->PeekCell(0)->m_blSide[T]);
    EXPECT_TRUE(back->PeekTrueCell(0)->m_blSide[T]);
}

TEST_F(NumberPipes, SkipResetNumbersAndDrawing) {
    Game* g = MakeField();
    auto font = rendertest::MakeRecordingFont(Renderer());
    m_gui->SetFont(u"digits", font.Get());
    g->m_dwFontColorCorrect = 0xFF00FF00u;
    g->m_dwFontColorIncorrect = 0xFFFF0000u;
    CEditParamValue name;
    name.m_nType = EPT_STRING;
    name.m_strValue.Assign(u"digits");
    EXPECT_TRUE(g->SetParam(u"m_strFontName", name));
    StartLevel();
    // Two number backings; the numbers in the colour of an unmet count.
    EXPECT_EQ(DrawCalls().nQuads, 2);
    ASSERT_EQ(font->m_arrCalls.size(), 2u);
    EXPECT_EQ(font->m_arrCalls[0].text, u"2");
    EXPECT_EQ(font->m_arrCalls[0].color, 0xFFFF0000u);
    // Three sides and a reset.
    for (size_t i = 0; i < 3; ++i)
        ToggleDirect(g, kLoop[i]);
    EXPECT_TRUE(SendCmdString(u"pipes", u"reset"));
    EXPECT_TRUE(Playing(g->PeekResetSound()));
    EXPECT_EQ(g->PeekCell(1)->m_nSideCount, 0);
    // An empty command skips: the true loop in place.
    EXPECT_TRUE(SendCmdString(u"pipes", nullptr));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->PeekCell(0), g->PeekTrueCell(0));
    font->m_arrCalls.clear();
    // Backings, eight segments, four bends, four straight joints, and the highlight of the side
    // still selected (now carrying a segment).
    EXPECT_EQ(DrawCalls().nQuads, 2 + 8 + 4 + 4 + 1);
    ASSERT_EQ(font->m_arrCalls.size(), 2u);
    EXPECT_EQ(font->m_arrCalls[1].color, 0xFF00FF00u);
    m_gui->SetFont(u"digits", nullptr);
    EXPECT_EQ(g->GetParamCount(), 39 + 25);
}

TEST_F(NumberPipes, ASavedHalfLoopReloadsAndCompletes) {
    Game* g = MakeField();
    StartLevel();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Toggle(g, kLoop[i]));
    EXPECT_TRUE(StateRoundTrip(*g));
    Game* back = SaveAndReload<Game>(u"pipes");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PeekCell(1)->m_nSideCount, 2);
    EXPECT_EQ(back->GetTrueCellCount(), 4);
    for (size_t i = 4; i < std::size(kLoop); ++i) {
        EXPECT_FALSE(Done(back));
        ToggleDirect(back, kLoop[i]);
    }
    EXPECT_TRUE(Done(back));
}

TEST_F(NumberPipes, PictureSlotsTheEditorLeftEmptyComeBackInTheirPlaces) {
    Game* g = MakeField();
    // An empty slot in place of piece 2 and seven empty scenery slots, as the editor adds them.
    const int32_t added = g->AddArrayElement(u"m_arrPipesGeometry");
    ASSERT_EQ(added, 14);
    ASSERT_TRUE(g->SwapArrayElements(u"m_arrPipesGeometry", 2, added));
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(g->AddArrayElement(u"m_arrEnvGeometry"), i);
    StartLevel();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Toggle(g, kLoop[i]));
    auto* back = SaveAndReload<Game>(u"pipes");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->PipesGeometry().GetCount(), 15u);
    EXPECT_EQ(back->PipesGeometry().GetAt(2)->PeekGeometry(), nullptr);
    EXPECT_NE(back->PipesGeometry().GetAt(3)->PeekGeometry(), nullptr);
    EXPECT_EQ(back->EnvGeometry().GetCount(), 7u);
    // The read game draws with its empty slots.
    EXPECT_TRUE(back->Render(Renderer()));
}

TEST_F(NumberPipes, NoColumnsReadAndStayInertOnLoadAndInTheEditor) {
    Game* g = MakeField();
    g->m_strSndFilename.Empty();
    g->m_strSndResetFilename.Empty();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameNumberPipesLevelObject::Load");
    const size_t trueCells = record.size() - 4 - 4 * 36, cells = trueCells - 4 - 4 * 36;
    ExpectHostileCountsRefused(record, cells);
    ExpectHostileCountsRefused(record, trueCells);
    // The columns follow the version, the ID, the position, the rect and the outline word.
    const uint8_t counts[] = {2, 0, 0, 0, 2, 0, 0, 0};
    const auto at = std::search(record.begin(), record.end(), std::begin(counts), std::end(counts));
    ASSERT_NE(at, record.end());
    // Cells without columns (the editor can save them) read, with a line, and stay inert.
    for (int32_t columns : {0, -1}) {
        CGLevelObject* read = ReadRecord(Patched(record, static_cast<size_t>(at - record.begin()), columns));
        ASSERT_NE(read, nullptr) << columns;
        auto* none = static_cast<Game*>(read);
        EXPECT_EQ(none->GetCellCount(), 4);
        EXPECT_EQ(none->GetTrueCellCount(), 4);
        EXPECT_FALSE(none->IsSolutionMet());
        EXPECT_FALSE(none->OnMouseOver(150.0f, 110.0f, 0));
        EXPECT_FALSE(none->OnMouseLBtnDown(150.0f, 110.0f, 0));
        read->CleanUp();
        read->Release();
    }
    EXPECT_TRUE(LogHas(u"4 cells in 0 x 2"));
    EXPECT_TRUE(LogHas(u"4 cells in -1 x 2"));
    // Huge counts read; the cells beyond the stored ones are simply missing.
    Bytes huge = Patched(record, static_cast<size_t>(at - record.begin()), 0x40000000);
    huge = Patched(huge, static_cast<size_t>(at - record.begin()) + 4, 0x40000000);
    CGLevelObject* wide = ReadRecord(huge);
    ASSERT_NE(wide, nullptr);
    auto* w = static_cast<Game*>(wide);
    w->PeekCell(0)->m_blSide[T] = true;
    w->PeekCell(0)->m_nSideCount = 1;
    EXPECT_FALSE(w->IsSolutionMet());
    w->OnMouseOver(100.0f, 100.0f, 0);
    w->OnMouseLBtnDown(100.0f, 100.0f, 0);
    wide->CleanUp();
    wide->Release();
    // A geometry whose class word is not 1.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->PipesGeometry().GetAt(0)->m_pGeometry), 2);

    // The editor's count at 0: no layout, no selection, clicks change nothing.
    StartLevel();
    testsupport::SIntValue zero(0);
    EXPECT_TRUE(g->SetParam(u"m_dwNumColumns", zero));
    const CGVec2 p = NearSide(MakeField(), 0, T);
    EXPECT_FALSE(g->OnMouseOver(p.x, p.y, 0));
    EXPECT_FALSE(g->OnMouseLBtnDown(p.x, p.y, 0));
    g->Start();
    EXPECT_EQ(g->PeekCell(0)->m_nSideCount, 0);
    // What the setter kept is saved and read back.
    for (int32_t columns : {0, -1}) {
        ASSERT_TRUE(SetInt(*g, u"m_dwNumColumns", columns));
        auto* back = SaveAndReload<Game>(u"pipes");
        ASSERT_NE(back, nullptr) << columns;
        EXPECT_EQ(back->m_dwNumColumns, columns);
        EXPECT_EQ(back->GetCellCount(), 4);
    }
}

} // namespace
