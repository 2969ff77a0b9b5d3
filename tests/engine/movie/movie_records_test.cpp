// Movie files: a movie written, read and written again is the same bytes; older chunk, viewport
// and layer records; damaged files are refused with a log line and leave nothing behind.
#include "engine/core/disk_file.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/events/record_builder.h"

#include <cstring>

using namespace DI20;
using namespace movietest;

namespace {

class CMovieRecordTest : public CMovieTest {};

// Offsets into a saved movie of BuildMovie's shape.
struct SLayout {
    size_t chunkCount; // the movie's chunk count word
    size_t layerCount; // chunk 0's layer count word
    size_t firstLayer; // chunk 0's first layer type word
};

SLayout Layout() {
    // Header: version 4, "track.wav" (4 + 18), flags 4, type 4.
    SLayout l;
    l.chunkCount = 4 + 4 + 18 + 4 + 4;
    // The count, then chunk 0: version 4, presence 4, viewport: version 4, "Cam" (4 + 6),
    // 3 + 1 + 1 + 1 + 5 floats.
    l.layerCount = l.chunkCount + 4 + 4 + 4 + 4 + 4 + 6 + 11 * 4;
    l.firstLayer = l.layerCount + 4;
    return l;
}

void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

} // namespace

TEST_P(CMovieRecordTest, WrittenReadAndWrittenAgainIsTheSame) {
    auto built = BuildMovie();
    const std::vector<uint8_t> first = SaveBytes(*built);
    Dispose(built);

    auto movie = Load(first);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->m_dwSndFlags, 0x20000001u);
    EXPECT_EQ(movie->m_dwSndType, 3u);
    ASSERT_EQ(movie->GetChunkCount(), 2);
    CGMovieChunk* chunk = movie->PeekChunk(0);
    ASSERT_EQ(chunk->GetMarkerCount(), 2);
    EXPECT_EQ(chunk->GetMarker(0), 2.0f);
    EXPECT_EQ(chunk->GetMarker(1), 5.0f);
    EXPECT_EQ(chunk->PeekViewport()->m_strID.Compare(u"Cam"), 0);
    CTestLayer* a = TestLayer(chunk, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->m_blViewportSpace);
    EXPECT_EQ(a->m_vStaticPos.z, 3.0f);
    // Bound again after reading: the ramp drives "a", the other the camera.
    EXPECT_EQ(chunk->GetControllerListCount(), 2);
    EXPECT_EQ(chunk->PeekControllerAt(0)->GetBoundParamCount(), 1);
    EXPECT_EQ(chunk->PeekControllerAt(1)->GetBoundParamCount(), 1);
    EXPECT_EQ(chunk->GetLength(), 4.0f);

    EXPECT_EQ(SaveBytes(*movie), first);
    Dispose(movie);
}

TEST_P(CMovieRecordTest, OlderRecordsReadWithTheirDefaults) {
    // A version-1 chunk with a version-1 viewport (width 800, aspect 2) and two layers of record
    // versions 1 and 2: no markers, the visible frame from the width, kept flags and positions.
    events_test::CRecordBuilder b;
    b.Int32(1).Int32(1);                                                 // chunk v1, viewport present
    b.Int32(1).String(u"V").Float32(0).Float32(0).Float32(0);            // viewport v1, centre
    b.Float32(2.0f).Float32(800.0f).Float32(0.0f);                       // aspect, width, angle
    b.UInt32(2);                                                         // layers
    b.Int32(kTestLayerType).Int32(1).String(u"old").Int32(1).Float32(7); // common v1, kind block
    b.Int32(kTestLayerType).Int32(2).String(u"mid").Int32(1).Int32(1).Float32(8);
    b.UInt32(0); // controllers

    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    // What the layers had before reading is what the older records leave.
    CGMemFile& file = b.File();
    ASSERT_TRUE(chunk->Load(file, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(chunk->GetMarkerCount(), 0);
    const CGRect frame = chunk->PeekViewport()->m_rcVisibleFrame;
    EXPECT_EQ(frame.left, -400.0f);
    EXPECT_EQ(frame.top, -200.0f);
    EXPECT_EQ(frame.right, 400.0f);
    EXPECT_EQ(frame.bottom, 200.0f);
    EXPECT_EQ(frame.z, 0.0f);
    ASSERT_EQ(chunk->GetChildCount(), 2);
    EXPECT_FALSE(TestLayer(chunk.Get(), 0)->m_blViewportSpace);
    EXPECT_EQ(TestLayer(chunk.Get(), 0)->m_fValue, 7.0f);
    EXPECT_TRUE(TestLayer(chunk.Get(), 1)->m_blViewportSpace);
    EXPECT_EQ(TestLayer(chunk.Get(), 1)->m_fValue, 8.0f);
    chunk->Clear();

    // A layer that had a static position and a viewport-space flag keeps them through older records.
    for (int32_t version : {1, 2}) {
        events_test::CRecordBuilder r;
        r.Int32(version).String(u"x");
        if (version == 2) r.Int32(0);
        auto layer = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
        layer->m_vStaticPos = {4.0f, 5.0f, 6.0f};
        layer->m_blViewportSpace = true;
        ASSERT_TRUE(layer->CGMovieLayer::Load(r.File(), nullptr, nullptr, nullptr)) << version;
        EXPECT_EQ(layer->m_vStaticPos.y, 5.0f) << version;
        EXPECT_EQ(layer->m_blViewportSpace, version == 1) << version;
    }
}

TEST_P(CMovieRecordTest, DamagedFilesAreRefusedWithALine) {
    auto built = BuildMovie();
    const std::vector<uint8_t> good = SaveBytes(*built);
    Dispose(built);
    const SLayout at = Layout();

    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line; // a text the log must hold
    };
    std::vector<SCase> cases;
    for (size_t cut : {size_t{3}, at.chunkCount + 2, at.layerCount, at.firstLayer + 10, good.size() - 9,
                       good.size() - 1}) {
        cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)),
                         "could not be read"});
    }
    auto huge = [&](size_t offset) {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, offset, 0x7FFFFFFF);
        return bytes;
    };
    cases.push_back({"chunk count", huge(at.chunkCount), "count"});
    cases.push_back({"layer count", huge(at.layerCount), "count"});
    std::vector<uint8_t> unknownType = good;
    PutInt(unknownType, at.firstLayer, 77);
    cases.push_back({"layer type", unknownType, "unknown layer type 77"});

    for (const SCase& c : cases) {
        RestartLog();
        auto movie = Load(c.bytes);
        EXPECT_FALSE(movie) << c.what << " " << c.bytes.size();
        EXPECT_TRUE(LogHasText(c.line)) << c.what << " " << c.bytes.size();
        EXPECT_TRUE(LogHasText("LoadMovieFile")) << c.what;
        Dispose(movie);
    }
}

TEST_P(CMovieRecordTest, UnknownControllerKindsAndHugeCountsFailTheChunk) {
    auto layer = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    layer->SetID(u"t");
    struct SCase {
        const char* what;
        int32_t kind;
        int32_t linkCount;
        int32_t markerCount;
        const char* line;
    };
    const SCase cases[] = {
        {"kind", 55, 0, 0, "unknown controller kind 55"},
        {"links", kTestRampKind, 0x7FFFFFFF, 0, "count"},
        {"markers", kTestRampKind, 0, 0x7FFFFFFF, "count"},
    };
    for (const SCase& c : cases) {
        RestartLog();
        events_test::CRecordBuilder b;
        b.Int32(2).UInt32(0).UInt32(1).Record(*layer).UInt32(1);
        b.Int32(c.kind).Int32(1).String(u"r").Float32(0).Float32(1).Int32(1).Int32(c.linkCount);
        b.Int32(1).Float32(0).Float32(1).UInt32(static_cast<uint32_t>(c.markerCount));
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        EXPECT_FALSE(chunk->Load(b.File(), nullptr, nullptr, nullptr, nullptr, nullptr)) << c.what;
        EXPECT_TRUE(LogHasText(c.line)) << c.what;
        chunk->Clear();
    }
}

TEST_P(CMovieRecordTest, ControllerRecordsAndFactories) {
    EXPECT_EQ(CreateMovieController(10), nullptr);
    EXPECT_EQ(CreateMovieController(-1), nullptr);
    EXPECT_EQ(MovieControllerKindName(10), nullptr);
    EXPECT_EQ(MovieControllerKindName(-1), nullptr);
    EXPECT_EQ(std::u16string(MovieControllerKindName(2)), u"SOUND play controller");
    EXPECT_EQ(CreateMovieLayer(77), nullptr);

    auto ramp = TRefPtr<CTestRamp>::Adopt(new CTestRamp());
    ramp->SetID(u"R1");
    ramp->SetRange(0.5f, 2.5f, 3.0f, 4.0f);
    auto target = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    target->SetID(u"t");
    ASSERT_TRUE(ramp->BindParam(target.Get(), u"m_fValue"));
    events_test::CRecordBuilder b;
    b.Record(*ramp);
    const std::vector<uint8_t> bytes = b.GetBytes();
    auto read = TRefPtr<CGMovieParamController>::Adopt(ReadMovieController(b.File()));
    ASSERT_TRUE(read);
    auto* back = static_cast<CTestRamp*>(read.Get());
    EXPECT_EQ(back->GetID().Compare(u"R1"), 0);
    EXPECT_EQ(back->GetStartDelay(), 0.5f);
    EXPECT_EQ(back->GetActionTime(), 2.5f);
    EXPECT_EQ(back->m_fTo, 4.0f);
    ASSERT_EQ(back->GetBoundParamCount(), 1);
    const CGControllerBinding* link = back->GetBoundParamEntry(0);
    EXPECT_EQ(link->m_pObject, nullptr); // found again only when a chunk binds it
    EXPECT_EQ(link->m_strTargetID.Compare(u"t"), 0);
    EXPECT_EQ(link->m_nParamType, EPT_FLOAT);
    events_test::CRecordBuilder again;
    again.Record(*back);
    EXPECT_EQ(again.GetBytes(), bytes);

    // The class name through the protocol; it cannot be set.
    CEditParamValue v;
    ASSERT_TRUE(ramp->GetParam(u"m_strID", v));
    EXPECT_EQ(v.m_strValue.Compare(u"R1"), 0);
    EXPECT_EQ(CountParamRows(&CGMovieParamController::s_paramTable), 6);
    EXPECT_EQ(std::u16string(ramp->GetParamName(6)), u"Test ramp");
    CEditParamValue name;
    name.SetString(u"x");
    EXPECT_FALSE(ramp->SetParam(u"m_nClassID", name));
    CEditParamValue wrong;
    wrong.m_nType = EPT_INT;
    EXPECT_FALSE(ramp->SetParam(u"m_fStartDelay", wrong));
    ramp->Clear();
    target->Clear();
    back->Clear();
}

TEST_P(CMovieRecordTest, LayerFilesAnswerWhatHappened) {
    auto layer = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    layer->SetID(u"keep");
    layer->m_fValue = 3.5f;
    const std::u16string path = Utf8ToUtf16(m_strRoot + "/one.mdat");
    ASSERT_TRUE(layer->SaveToFile(path.c_str()));
    // Not scrambled: the file starts with the type word.
    std::ifstream in(m_strRoot + "/one.mdat", std::ios::binary);
    int32_t type = 0;
    in.read(reinterpret_cast<char*>(&type), 4);
    EXPECT_EQ(type, kTestLayerType);

    auto other = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    other->SetID(u"mine");
    ASSERT_TRUE(other->LoadFromFile(path.c_str()));
    EXPECT_EQ(other->m_fValue, 3.5f);
    EXPECT_EQ(other->GetID().Compare(u"mine"), 0);

    // A file of another type changes nothing and says so; a folder cannot be written.
    WriteFile("wrong.mdat", {0x05, 0, 0, 0, 3, 0, 0, 0});
    const std::u16string wrong = Utf8ToUtf16(m_strRoot + "/wrong.mdat");
    other->m_fValue = 1.0f;
    EXPECT_FALSE(other->LoadFromFile(wrong.c_str()));
    EXPECT_EQ(other->m_fValue, 1.0f);
    EXPECT_FALSE(layer->SaveToFile(Utf8ToUtf16(m_strRoot).c_str()));
    EXPECT_FALSE(layer->LoadFromFile(nullptr));
    layer->Clear();
    other->Clear();
}

TEST_P(CMovieRecordTest, EveryCutAndEveryHugeCountFails) {
    auto built = BuildMovie();
    const std::vector<uint8_t> good = SaveBytes(*built);
    Dispose(built);
    for (size_t n = 0; n < good.size(); ++n) {
        auto movie = Load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
        EXPECT_FALSE(movie) << n;
        Dispose(movie);
    }
    // Counts of -1 and 0x7FFFFFFF at each count of a chunk and of the movie.
    auto layer = TRefPtr<CTestLayer>::Adopt(new CTestLayer());
    for (uint32_t huge : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        for (int which = 0; which < 3; ++which) {
            events_test::CRecordBuilder b;
            b.Int32(2).UInt32(0).UInt32(which == 0 ? huge : 1);
            if (which != 0) b.Record(*layer);
            b.UInt32(which == 1 ? huge : 0).UInt32(which == 2 ? huge : 0).Float32(1.0f);
            auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
            EXPECT_FALSE(chunk->Load(b.File(), nullptr, nullptr, nullptr, nullptr, nullptr))
                << which << " " << huge;
            chunk->Clear();
        }
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, Layout().chunkCount, static_cast<int32_t>(huge));
        auto movie = Load(bytes);
        EXPECT_FALSE(movie) << huge;
        Dispose(movie);
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CMovieRecordTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
