// The environment-geometry element: its property protocol and the owners' element records.
#include "engine/core/record_io.h"
#include "engine/minigames/common/env_geometry.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"

namespace {

using namespace celltest;

class EnvGeometry : public CCellMatrixTest {
protected:
    CGEnvGeometry* Add(EnvGeometryArray& a, CGExpSimpleGeometryR* geometry, CGVec3 pos) {
        auto* e = new CGEnvGeometry();
        e->SetGeometry(geometry);
        e->m_vPos = pos;
        a.AppendRef(e);
        e->Release();
        return e;
    }
    static Bytes Write(EnvGeometryArray& a) {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        CGRecordWriter w(f, u"test");
        WriteEnvGeometries(w, a, u"env geometry");
        EXPECT_TRUE(w.Ok());
        return Bytes(f.GetData(), f.GetData() + f.GetSize(false));
    }
    bool Read(const Bytes& bytes, EnvGeometryArray& out) {
        CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
        if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        CGRecordReader r(f, u"EnvTest::Read");
        ReadEnvGeometries(r, out, Renderer(), false, u"env geometry");
        return r.Ok();
    }
};

TEST_F(EnvGeometry, AnElementWithoutGeometryIsAZeroWordAndKeepsItsPlaceAfterARoundTrip) {
    EnvGeometryArray a;
    CGExpSimpleGeometryR* g = Tile();
    Add(a, g, CGVec3{1.0f, 2.0f, 3.0f});
    Add(a, nullptr, CGVec3{9.0f, 9.0f, 9.0f});
    Add(a, g, CGVec3{4.0f, 5.0f, 6.0f});
    // Two elements share one geometry, each with its own reference.
    EXPECT_EQ(g->AddRef(), 4);
    g->Release();
    const Bytes bytes = Write(a);
    const Bytes record = turningtest::GeometryRecord(g);
    // Count, then presence + record + 12 bytes twice and one lone zero word.
    EXPECT_EQ(bytes.size(), 4 + 2 * (4 + record.size() + 12) + 4);
    int32_t lone = -1;
    std::memcpy(&lone, bytes.data() + 4 + 4 + record.size() + 12, 4);
    EXPECT_EQ(lone, 0);
    EnvGeometryArray back;
    ASSERT_TRUE(Read(bytes, back));
    // The pictures after it keep their indexes; it comes back without a position.
    ASSERT_EQ(back.GetCount(), 3u);
    EXPECT_NE(back.GetAt(0)->PeekGeometry(), nullptr);
    EXPECT_EQ(back.GetAt(1)->PeekGeometry(), nullptr);
    EXPECT_EQ(back.GetAt(1)->m_vPos.y, 0.0f);
    EXPECT_EQ(back.GetAt(2)->m_vPos.y, 5.0f);
    // Written again: the same bytes.
    EXPECT_EQ(Write(back), bytes);
    ReleaseRef(g);
}

TEST_F(EnvGeometry, PropertiesTakeARenderGeometryOrNothing) {
    auto e = TRefPtr<CGEnvGeometry>::Adopt(new CGEnvGeometry());
    EXPECT_EQ(e->GetParamCount(), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(e->GetParamName(1)), reinterpret_cast<const char*>(u"m_vPos"));
    EXPECT_EQ(e->GetParamName(2), nullptr);
    EXPECT_EQ(e->GetParamObjectClassID(u"m_pGeometry"), 768);
    CGExpSimpleGeometryR* g = Tile();
    CEditParamValue v;
    v.m_nType = EPT_OBJECT;
    v.SetObject(g);
    EXPECT_TRUE(e->SetParam(u"m_pGeometry", v));
    EXPECT_EQ(e->PeekGeometry(), g);
    // A vector is refused for the geometry; a value without an object leaves none.
    CEditParamValue pos;
    pos.m_nType = EPT_VEC3;
    pos.m_v3Value = CGVec3{1.0f, 2.0f, 3.0f};
    EXPECT_FALSE(e->SetParam(u"m_pGeometry", pos));
    EXPECT_TRUE(e->SetParam(u"m_vPos", pos));
    EXPECT_EQ(e->m_vPos.z, 3.0f);
    CEditParamValue none;
    none.m_nType = EPT_OBJECT;
    EXPECT_TRUE(e->SetParam(u"m_pGeometry", none));
    EXPECT_EQ(e->PeekGeometry(), nullptr);
    EXPECT_EQ(g->AddRef(), 3); // the tile's own and the value's
    g->Release();
    ReleaseRef(g);
}

TEST_F(EnvGeometry, CutsHostileCountsAndOtherGeometryClassesAreRefused) {
    EnvGeometryArray a;
    CGExpSimpleGeometryR* g = Tile();
    Add(a, g, CGVec3{1.0f, 2.0f, 3.0f});
    ReleaseRef(g);
    const Bytes bytes = Write(a);
    EnvGeometryArray back;
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(Read(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)), back)) << n;
    EXPECT_EQ(back.GetCount(), 0u);
    EXPECT_FALSE(Read(Patched(bytes, 0, 0x7FFFFFFF), back));
    EXPECT_FALSE(Read(Patched(bytes, 0, -1), back));
    // The geometry's class word follows the presence word.
    EXPECT_FALSE(Read(Patched(bytes, 8, 2), back));
    EXPECT_TRUE(LogHas(u"env geometry"));
}

} // namespace
