// Geometry and material records: what the writers put in a file, what the readers take from
// records of every version, and how cut and hostile records are refused.
#include "engine/core/mem_file.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_material.h"
#include "platform/files/win_constants.h"
#include "tests/engine/render/render_test_util.h"
#include "tests/fixtures/support/byte_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace DI20 {
namespace {

using rendertest::TRef;

// Hand-built little-endian records.
class CBytes {
public:
    // Copies the value's four bytes in host order, which matches the little-endian records only on
    // a little-endian host.
    CBytes& I32(int32_t v) { return Raw(&v, 4); }
    CBytes& U32(uint32_t v) { return Raw(&v, 4); }
    CBytes& F32(float v) { return Raw(&v, 4); }
    CBytes& U8(uint8_t v) { return Raw(&v, 1); }
    // The length word counts UTF-16 units, not bytes, and two bytes follow per unit. For example,
    // "pic" takes 4 + 6 = 10 bytes.
    CBytes& Str(const std::u16string& s) {
        I32(static_cast<int32_t>(s.size()));
        return Raw(s.data(), static_cast<uint32_t>(s.size() * 2));
    }
    CBytes& Color(float r, float g, float b, float a) { return F32(r).F32(g).F32(b).F32(a); }
    // i % 5 == 0 is true at 0, 5, 10 and 15, which is the diagonal of a 4×4 row-major matrix. The
    // matrix takes 64 bytes.
    CBytes& Identity() {
        for (int i = 0; i < 16; ++i)
            F32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    // Writes three vertices of six fields each: x = k, y = 2k, the given z, the colour, and u and
    // v of 0. That is 24 bytes per vertex and 72 per face. All vertices share z, so the face's
    // depth is z.
    CBytes& Face(float z, uint32_t color = 0xFFFFFFFFu) {
        for (int k = 0; k < 3; ++k)
            F32(static_cast<float>(k)).F32(static_cast<float>(k * 2)).F32(z).U32(color).F32(0).F32(0);
        return *this;
    }
    CBytes& Raw(const void* p, uint32_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    std::vector<uint8_t> data;
};

// A readable memory stream holding the bytes.
struct SStream {
    explicit SStream(const std::vector<uint8_t>& bytes) : file(4096, GENERIC_READ | GENERIC_WRITE) {
        // Nothing is written when the bytes are empty, and the stream is rewound either way, so
        // readers start at offset 0.
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file.Seek(0, SEEK_ORIGIN_BEGIN);
    }
    CGMemFile file;
};

CBytes GeometryHead(uint32_t version) {
    // The head is the words 1 and 1, the name "pic", the version and an identity matrix, which
    // comes to 4 + 4 + 10 + 4 + 64 = 86 bytes.
    CBytes b;
    b.I32(1).I32(1).Str(u"pic").U32(version).Identity();
    return b;
}

// ---- Geometry --------------------------------------------------------------------------------------

TEST(GeometryRecord, AFreshGeometrySavesItsNinetyThreeBytes) {
    TRef<CGExpSimpleGeometry> g(new CGExpSimpleGeometry());
    CGMemFile out(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->Save(&out));
    CBytes expected;
    // The expected record is 1 and 1, an empty name (a length word of 0), version 3, the identity
    // matrix, a face-presence word of 0, a white colour, alpha 1 and a flag byte of 0. That comes
    // to 4+4+4+4+64+4+4+4+1 = 93 bytes.
    expected.I32(1).I32(1).I32(0).I32(3).Identity().I32(0).U32(0xFFFFFFFFu).F32(1.0f).U8(0);
    EXPECT_EQ(expected.data.size(), 93u);
    EXPECT_EQ(testsupport::FileBytes(out), expected.data);
}

TEST(GeometryRecord, EachVersionReadsItsOwnTail) {
    struct SCase {
        uint32_t version;
        uint32_t color;
        float alpha;
        uint8_t flag;
    };
    // Version 1 has no tail, so the colour and alpha stay at their defaults. Version 2 adds the
    // colour and alpha, and version 3 adds the flag byte.
    const SCase cases[] = {{1, 0xFFFFFFFFu, 1.0f, 0}, {2, 0x80112233u, 0.25f, 0}, {3, 0x80112233u, 0.25f, 1}};
    for (const SCase& c : cases) {
        CBytes b = GeometryHead(c.version);
        b.I32(5).I32(0).I32(1).Face(4.0f); // any non-zero presence word, no material, one face
        // The tail is written only for the versions that read it, so each case stays aligned with
        // the reader.
        if (c.version >= 2) b.U32(0x80112233u).F32(0.25f);
        if (c.version >= 3) b.U8(1);
        // Four bytes must be left after reading, which shows the reader stops at the end of its
        // own record.
        b.I32(0x7777); // what follows in the owner's record
        SStream s(b.data);
        TRef<CGExpGeometry> g(ReadExpGeometry(&s.file));
        ASSERT_NE(g.ptr, nullptr) << c.version;
        CGExpSimpleGeometry* simple = static_cast<CGExpSimpleGeometry*>(g.ptr);
        EXPECT_EQ(simple->m_dwColor, c.color);
        EXPECT_EQ(simple->m_fAlpha, c.alpha);
        EXPECT_EQ(simple->m_blDynamicVB, c.flag);
        EXPECT_EQ(std::u16string(simple->GetName()), u"pic");
        // The minimum depth 4 is the z that Face gave every vertex.
        EXPECT_EQ(simple->GetMinDepth(), 4.0f);
        EXPECT_EQ(s.file.GetBytesLeft(), 4u) << c.version;
    }
}

TEST(GeometryRecord, NoFacesGiveNoDepthAndNoFaceList) {
    CBytes b = GeometryHead(3);
    // A presence word of 0 means no face list follows, only the tint and the flag.
    b.I32(0).U32(0xFFFFFFFFu).F32(1.0f).U8(0);
    SStream s(b.data);
    TRef<CGExpGeometry> g(ReadExpGeometry(&s.file));
    ASSERT_NE(g.ptr, nullptr);
    EXPECT_EQ(g->GetMinDepth(), kNoDepth);
    EXPECT_EQ(g->GetMinDepthUnder(kIdentityMatrix), kNoDepth);
    EXPECT_EQ(static_cast<CGExpSimpleGeometry*>(g.ptr)->GetFaces(), nullptr);
}

TEST(GeometryRecord, ZeroAndNegativeCountsLoadEmptyLists) {
    for (const int32_t count : {0, -5}) {
        CBytes b = GeometryHead(3);
        // A count of 0 and a count of -5 both load an empty list. Zero bytes are left, so a
        // negative count reads no faces.
        b.I32(1).I32(0).I32(count).U32(0xFFFFFFFFu).F32(1.0f).U8(0);
        SStream s(b.data);
        TRef<CGExpGeometry> g(ReadExpGeometry(&s.file));
        ASSERT_NE(g.ptr, nullptr) << count;
        TVFG* faces = static_cast<CGExpSimpleGeometry*>(g.ptr)->PeekFaces();
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ(faces->GetCount(), 0u);
        EXPECT_EQ(s.file.GetBytesLeft(), 0u);
    }
}

TEST(GeometryRecord, CutAndHostileRecordsAreRefused) {
    struct SCase {
        const char* what;
        CBytes bytes;
    };
    std::vector<SCase> cases;
    {
        CBytes b = GeometryHead(3);
        b.I32(1).I32(0).I32(2).Face(1.0f); // the second face is missing
        cases.push_back({"cut inside the faces", b});
    }
    {
        CBytes b = GeometryHead(3);
        // Only one 72-byte face follows a count of 0x20000000, so the record cannot hold the faces
        // it claims.
        b.I32(1).I32(0).I32(0x20000000).Face(1.0f);
        cases.push_back({"a count far beyond the bytes", b});
    }
    {
        CBytes b = GeometryHead(3);
        // The 9 is the class word of the embedded material, and it names no known class.
        b.I32(1).I32(1).I32(9); // a material of an unknown class
        cases.push_back({"a bad material", b});
    }
    {
        CBytes b = GeometryHead(3);
        b.I32(0).U32(0xFFFFFFFFu); // cut in the tint
        cases.push_back({"cut in the tint", b});
    }
    {
        CBytes b;
        // The name claims 1000 units, but no characters follow.
        b.I32(1).I32(1).I32(1000); // a name longer than the record
        cases.push_back({"a cut name", b});
    }
    // Versions 0, 4 and 0xFFFFFFFF lie outside the versions 1 to 3 that the other tests read
    // successfully.
    for (const uint32_t version : {0u, 4u, 0xFFFFFFFFu}) {
        CBytes b = GeometryHead(version);
        b.I32(0).U32(0xFFFFFFFFu).F32(1.0f).U8(0);
        cases.push_back({"an unknown version", b});
    }
    for (SCase& c : cases) {
        SStream s(c.bytes.data);
        EXPECT_EQ(ReadExpGeometry(&s.file), nullptr) << c.what;
    }
}

TEST(GeometryRecord, AnUnknownClassWordConsumesOnlyItself) {
    for (const int32_t word : {0, 2}) {
        CBytes b;
        b.I32(word).I32(1).I32(0);
        SStream s(b.data);
        EXPECT_EQ(ReadExpGeometry(&s.file), nullptr);
        // The reader stops right after the four-byte class word.
        EXPECT_EQ(s.file.Tell(), 4u);
    }
}

TEST(GeometryRecord, AppendMovesTheFacesByTheOtherMatrixAndKeepsTheFirstMaterial) {
    TRef<CGExpSimpleGeometry> target(new CGExpSimpleGeometry());
    TRef<CGExpSimpleGeometry> a(new CGExpSimpleGeometry());
    TRef<CGExpSimpleGeometry> b(new CGExpSimpleGeometry());
    TRef<TVFG> facesA(new TVFG());
    TRef<TVFG> facesB(new TVFG());
    SGFace face{};
    face.v[0] = CVertexCT1{1, 2, 3, 0xFF00FF00u, 0.5f, 0.25f};
    facesA->Add(face);
    facesB->Add(face);
    TRef<CGExpMaterial> simple(CreateExpMaterial(EGEMC_Simple));
    TRef<CGExpMaterial> mask(CreateExpMaterial(EGEMC_Mask));
    facesA->SetMaterial(simple.ptr);
    facesB->SetMaterial(mask.ptr);
    a->SetFaces(facesA.ptr);
    b->SetFaces(facesB.ptr);
    // Only a is translated. Its vertex (1,2,3) moves to (11,22,3), while b's copy keeps x = 1.
    a->m_mtrx.SetTranslation(10, 20, 0);
    ASSERT_TRUE(target->Append(a.ptr));
    ASSERT_TRUE(target->Append(b.ptr));
    TVFG* faces = target->PeekFaces();
    ASSERT_EQ(faces->GetCount(), 2u);
    const CVertexCT1& moved = faces->GetFaces()[0].v[0];
    EXPECT_EQ(moved.x, 11.0f);
    EXPECT_EQ(moved.y, 22.0f);
    EXPECT_EQ(moved.z, 3.0f);
    EXPECT_EQ(moved.dwColor, 0xFF00FF00u);
    EXPECT_EQ(moved.u, 0.5f);
    EXPECT_EQ(faces->GetFaces()[1].v[0].x, 1.0f);
    // The first appended face list's material, the simple one, is kept, and the mask from b is not
    // taken.
    EXPECT_EQ(faces->GetMaterial(), simple.ptr);
    TRef<CGExpSimpleGeometry> empty(new CGExpSimpleGeometry());
    // Appending a geometry without faces succeeds and changes nothing, but appending null fails.
    EXPECT_TRUE(target->Append(empty.ptr));
    EXPECT_EQ(faces->GetCount(), 2u);
    EXPECT_FALSE(target->Append(nullptr));
}

TEST(GeometryRecord, RectanglesTouchingAtAnEdgeIntersectAndVertexRectsAverageDepth) {
    CGRect a{0, 0, 10, 10, 5};
    const CGRect b{10, 2, 20, 8, 0};
    // The rectangles meet only at x = 10. The intersection is still reported, and it has zero
    // width (left = right = 10) and keeps a's depth of 5.
    EXPECT_TRUE(IntersectRect(a, b));
    EXPECT_EQ(a.left, 10.0f);
    EXPECT_EQ(a.right, 10.0f);
    EXPECT_EQ(a.top, 2.0f);
    EXPECT_EQ(a.bottom, 8.0f);
    EXPECT_EQ(a.z, 5.0f);
    CGRect c{0, 0, 1, 1, 0};
    const CGRect far{5, 5, 6, 6, 0};
    EXPECT_FALSE(IntersectRect(c, far));
    // On failure the first rectangle is still changed, and its right edge becomes 0.
    EXPECT_EQ(c.right, 0.0f);

    SGFace faces[2] = {};
    for (SGFace& f : faces) {
        for (int k = 0; k < 3; ++k)
            f.v[k] = CVertexCT1{static_cast<float>(k), static_cast<float>(-k), 2.0f, 0, 0, 0};
    }
    CGRect r;
    CGMatrix m = kIdentityMatrix;
    m.SetTranslation(100, 0, 50);
    // Six vertices are read across the two adjacent faces. With x = k and y = -k, the translation
    // gives x from 100 to 102 and a top of -2. The z stays at the vertices' 2 and ignores the
    // translation's 50.
    ASSERT_TRUE(GetVerticesRect(faces[0].v, 6, r, m));
    EXPECT_EQ(r.z, 2.0f);
    EXPECT_EQ(r.left, 100.0f);
    EXPECT_EQ(r.right, 102.0f);
    EXPECT_EQ(r.top, -2.0f);
    // A count of zero vertices reports failure.
    EXPECT_FALSE(GetVerticesRect(faces[0].v, 0, r, m));
}

// ---- Materials -------------------------------------------------------------------------------------

TEST(MaterialRecord, AFreshSpotLightSavesItsFortyFourBytes) {
    TRef<CGExpMaterial> m(CreateExpMaterial(EGEMC_SpotLight));
    CGMemFile out(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(m->Save(&out));
    CBytes expected;
    // The record is class 5, version 1, dark colour (0,0,0,1), light colour (1,1,1,0) and radius
    // 64, which comes to 8 + 16 + 16 + 4 = 44 bytes.
    expected.I32(5).I32(1).Color(0, 0, 0, 1).Color(1, 1, 1, 0).F32(64.0f);
    EXPECT_EQ(expected.data.size(), 44u);
    EXPECT_EQ(testsupport::FileBytes(out), expected.data);
}

TEST(MaterialRecord, OlderVersionsLeaveTheirMissingFieldsAtTheDefaults) {
    {
        CBytes b;
        // A version 1 simple record ends after its two names, so the filter flag stays 1 and the
        // colour stays opaque white.
        b.I32(1).I32(1).Str(u"a.png").Str(u"");
        SStream s(b.data);
        TRef<CGExpMaterial> m(ReadExpMaterial(&s.file));
        ASSERT_NE(m.ptr, nullptr);
        auto* simple = static_cast<CGSimpleExpMaterial*>(m.ptr);
        EXPECT_EQ(std::u16string(simple->m_strTexDiffuse.GetText()), u"a.png");
        EXPECT_EQ(simple->m_blDrawFiltered, 1);
        EXPECT_EQ(simple->m_vColor.a, 1.0f);
        EXPECT_EQ(s.file.GetBytesLeft(), 0u);
    }
    {
        CBytes b;
        // Version 2 adds the filter byte, here 0, but still no colour, so r stays 1.
        b.I32(1).I32(2).Str(u"a.png").Str(u"m.png").U8(0);
        SStream s(b.data);
        TRef<CGExpMaterial> m(ReadExpMaterial(&s.file));
        ASSERT_NE(m.ptr, nullptr);
        auto* simple = static_cast<CGSimpleExpMaterial*>(m.ptr);
        EXPECT_EQ(simple->m_blDrawFiltered, 0);
        EXPECT_EQ(simple->m_vColor.r, 1.0f);
        EXPECT_EQ(s.file.GetBytesLeft(), 0u);
    }
    {
        CBytes b;
        b.I32(2).I32(1);
        // A version 1 particle record holds twelve state words, 0 to 11, and then two names, with
        // no colour. So the last state is 11 and the colour keeps g = 1.
        for (int i = 0; i < 12; ++i)
            b.I32(i);
        b.Str(u"p.png").Str(u"");
        SStream s(b.data);
        TRef<CGExpMaterial> m(ReadExpMaterial(&s.file));
        ASSERT_NE(m.ptr, nullptr);
        auto* particle = static_cast<CGParticleExpMaterial*>(m.ptr);
        EXPECT_EQ(particle->m_nStates[EGPS_AlphaArg2], 11);
        EXPECT_EQ(particle->m_vColor.g, 1.0f);
        EXPECT_EQ(s.file.GetBytesLeft(), 0u);
    }
    {
        CBytes b;
        b.I32(4).I32(1);
        // A version 1 electric record holds eight floats and a colour. The eighth float, 7, lands
        // in m_fVertNoise, and no noise texture name is read.
        for (int i = 0; i < 8; ++i)
            b.F32(static_cast<float>(i));
        b.Color(0.5f, 0.5f, 0.5f, 1);
        SStream s(b.data);
        TRef<CGExpMaterial> m(ReadExpMaterial(&s.file));
        ASSERT_NE(m.ptr, nullptr);
        auto* electric = static_cast<CGElectricExpMaterial*>(m.ptr);
        EXPECT_EQ(electric->m_fVertNoise, 7.0f);
        EXPECT_FALSE(electric->m_strTexNoise.HasText());
        EXPECT_EQ(s.file.GetBytesLeft(), 0u);
    }
}

TEST(MaterialRecord, AWaveRecordIsAParticleRecordWithItsTailAndReadsBackEqual) {
    TRef<CGExpMaterial> m(CreateExpMaterial(EGEMC_Wave));
    auto* wave = static_cast<CGWaveExpMaterial*>(m.ptr);
    wave->m_fCommonSpeed = 0.5f;
    wave->m_vWaveSize = {4, 5};
    wave->m_nStates[EGPS_AlphaBlendDst] = 2;
    CGMemFile out(4096, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(m->Save(&out));
    CBytes expected;
    // The record is class 6, version 2, then the particle states with one change, two empty names
    // and a white colour. The wave tail is the word 1 followed by nine floats, ending with the
    // common speed 0.5.
    expected.I32(6).I32(2);
    for (int i = 0; i < EGPS_Count; ++i)
        expected.I32(i == EGPS_AlphaBlendDst ? 2 : kParticleStateDefaults[i]);
    expected.Str(u"").Str(u"").Color(1, 1, 1, 1);
    expected.I32(1).F32(4).F32(5).F32(3).F32(5).F32(0.9f).F32(0.1f).F32(150).F32(2).F32(0.5f);
    EXPECT_EQ(testsupport::FileBytes(out), expected.data);

    SStream s(testsupport::FileBytes(out));
    TRef<CGExpMaterial> back(ReadExpMaterial(&s.file));
    ASSERT_NE(back.ptr, nullptr);
    ASSERT_EQ(back->GetClassID(), EGEMC_Wave);
    CGMemFile again(4096, GENERIC_READ | GENERIC_WRITE);
    // Reading the record and saving it again must give the same bytes.
    back->Save(&again);
    EXPECT_EQ(testsupport::FileBytes(again), testsupport::FileBytes(out));
}

TEST(MaterialRecord, UnknownClassesAndCutRecordsGiveNull) {
    for (const int32_t word : {0, 7}) {
        CBytes b;
        // Classes 0 and 7 are unknown. The reader takes only the class word, and CreateExpMaterial
        // refuses the same ids.
        b.I32(word).I32(1).I32(2);
        SStream s(b.data);
        EXPECT_EQ(ReadExpMaterial(&s.file), nullptr);
        EXPECT_EQ(s.file.Tell(), 4u);
        EXPECT_EQ(CreateExpMaterial(word), nullptr);
    }
    CBytes cut;
    // The spot light record is cut after the dark colour, and only one float of the light colour
    // follows.
    cut.I32(5).I32(1).Color(0, 0, 0, 1).F32(1);
    SStream s(cut.data);
    EXPECT_EQ(ReadExpMaterial(&s.file), nullptr);
    CBytes badName;
    // Class 3 is followed by a colour and a name length of 0x40000000 units, with no characters
    // after it.
    badName.I32(3).I32(1).Color(1, 1, 1, 1).I32(0x40000000);
    SStream s2(badName.data);
    EXPECT_EQ(ReadExpMaterial(&s2.file), nullptr);
}

} // namespace
} // namespace DI20
