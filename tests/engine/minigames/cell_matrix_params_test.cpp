// The editor's property tables of the cell-matrix puzzles: their sizes after the 39 common
// properties, a row of each at its place, and the rows every puzzle shares.
#include "engine/minigames/common/cell_matrix.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"
#include "tests/fixtures/support/param_values.h"

namespace {

using namespace celltest;

class CellMatrixParams : public CCellMatrixTest {};

TEST_F(CellMatrixParams, EachPuzzleListsItsPropertiesInOrder) {
    const struct {
        int32_t classId;
        int32_t count;
        int32_t index;
        const char16_t* name;
        int32_t type;
    } cases[] = {
        {10004, 62, 39 + 18, u"m_btnSaveInitData", EPT_COMMAND},
        {10005, 68, 39 + 24, u"m_arrPuzzle", EPT_ARRAY},
        {10006, 60, 39 + 19, u"m_btnHelp", EPT_HELP_TEXT},
        {10007, 60, 39 + 16, u"m_arrGeometry", EPT_ARRAY},
        {10008, 61, 39 + 17, u"m_arrGeometries", EPT_ARRAY},
    };
    for (const auto& c : cases) {
        CGLevelObject* g = CGLevelObject::CreateObject(c.classId);
        ASSERT_NE(g, nullptr) << c.classId;
        EXPECT_EQ(g->GetClassID(), 0);
        EXPECT_EQ(g->GetParamCount(), c.count) << c.classId;
        EXPECT_EQ(std::u16string(g->GetParamName(c.index)), std::u16string(c.name)) << c.classId;
        EXPECT_EQ(g->GetParamType(c.name), c.type) << c.classId;
        // Read-only cell sizes refuse a value; the sound name loads the sound.
        testsupport::SFloatValue size(7.0f);
        g->SetParam(u"m_fCellSizeX", size);
        CEditParamValue back;
        ASSERT_TRUE(g->GetParam(u"m_fCellSizeX", back));
        EXPECT_NE(back.m_fValue, 7.0f) << c.classId;
        // The rolling cubes keep their 3 x 3 board.
        testsupport::SIntValue columns(4);
        g->SetParam(u"m_dwNumColumns", columns);
        EXPECT_EQ(static_cast<CGCellMatrixLevelObject*>(g)->m_dwNumColumns, c.classId == 10007 ? 3u : 4u);
        g->SetServices(Renderer(), Sound());
        CEditParamValue name;
        name.SetFileName(SoundFile("effect.wav").c_str(), kMiniGameSoundFilter, sizeof(kMiniGameSoundFilter));
        EXPECT_TRUE(g->SetParam(u"m_strSndFilename", name));
        EXPECT_NE(static_cast<CGCellMatrixLevelObject*>(g)->PeekSound(), nullptr) << c.classId;
        g->CleanUp();
        g->Release();
    }
}

} // namespace
