/*
 * Registers the movie suite's test types and builds, saves and reloads movies for its tests. The
 * layer and ramp row tables extend the engine's base tables, and registration hands their
 * factories to the engine under the test ids. CMovieTest::SetUp registers everything before
 * creating the renderer. BuildMovie assembles a movie in code; SaveBytes serialises it to memory,
 * and Load writes those bytes to the test folder and reads them back through LoadMovieFile.
 * CMovieSoundTest adds a sound manager on a manual audio device with a generated track file, and
 * restores folders and global state in reverse order when torn down.
 */
#include "tests/engine/movie/movie_fixture.h"

#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/media/snd_manager.h"
#include "platform/audio/sound_library.h"
#include "platform/files/paths.h"
#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/fixtures/support/file_write.h"

#include <filesystem>

using namespace DI20;

namespace movietest {

// Section rows bracket the one controllable float. Chaining to the layer base table keeps every
// inherited row reachable.
constinit const CGParamRow CTestLayer::s_rows[] = {
    ParamSection(u"Test layer"),
    ParamRow(u"m_fValue", EPT_FLOAT, u"Value").Member<&CTestLayer::m_fValue>().Controllable(),
    ParamSectionEnd(u"__Test layer"),
};
constinit const CGParamTable CTestLayer::s_table = ParamTable(s_rows, &CGMovieLayer::s_paramTable);

constinit const CGParamRow CTestRamp::s_rows[] = {
    ParamSection(u"Test ramp"),
    ParamRow(u"m_fTo", EPT_FLOAT, u"To").Member<&CTestRamp::m_fTo>().Controllable(),
    ParamSectionEnd(u"__Test ramp"),
};
constinit const CGParamTable CTestRamp::s_table = ParamTable(s_rows, &CGMovieParamController::s_paramTable);

// The engine's own classes are registered first, then the test layer and ramp factories.
void RegisterTestMovieTypes() {
    RegisterMovieClasses();
    RegisterMovieLayerType(
        kTestLayerType, []() -> CGMovieLayer* { return new CTestLayer(); }, u"Test_Movie_Layer");
    RegisterMovieControllerKind(kTestRampKind, []() -> CGMovieParamController* { return new CTestRamp(); });
}

// A null chunk or an empty index answers nullptr.
CTestLayer* TestLayer(CGMovieChunk* chunk, int32_t index) {
    CGMovieLayer* layer = chunk ? chunk->GetChild(index) : nullptr;
    if (!layer) return nullptr;
    // GetChild hands out a reference, which is dropped at once. The pointer stays valid only while
    // the chunk holds the layer.
    layer->Release(); // the chunk still holds it
    return static_cast<CTestLayer*>(layer);
}

void CMovieTest::SetUp() {
    CRenderTest::SetUp();
    // Registration precedes renderer creation. ASSERT_NE returns from SetUp early if the renderer
    // is missing.
    RegisterTestMovieTypes();
    m_renderer = Create();
    ASSERT_NE(m_renderer, nullptr);
    m_resources = TRefPtr<CTestResourceHost>::Adopt(new CTestResourceHost());
}

void CMovieTest::TearDown() {
    // The resource host is released before the base fixture tears down the renderer.
    m_resources.Reset();
    CRenderTest::TearDown();
}

namespace {

// The new layer's own reference is dropped once the chunk holds one, so the chunk owns it and the
// pointer returned is borrowed.
CTestLayer* AddLayer(CGMovieChunk& chunk, const char16_t* id, float value) {
    auto* layer = new CTestLayer();
    layer->SetID(id);
    layer->m_fValue = value;
    chunk.AddChild(layer);
    layer->Release();
    return layer;
}

// The same ownership as AddLayer; the binding is expected to succeed.
CTestRamp* AddRamp(CGMovieChunk& chunk, CGControlable* target, const char16_t* param, float delay,
                   float action, float from, float to) {
    auto* ramp = new CTestRamp();
    ramp->SetRange(delay, action, from, to);
    EXPECT_TRUE(ramp->BindParam(target, param));
    chunk.AddParamController(ramp);
    ramp->Release();
    return ramp;
}

} // namespace

TRefPtr<CGMovie> CMovieTest::BuildMovie() {
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    movie->m_strFilename.Assign(u"track.wav");
    movie->m_dwSndFlags = 0x20000001;
    movie->m_dwSndType = 3;

    auto first = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    CGMovieViewport* camera = first->PeekViewport();
    camera->m_strID.Assign(u"Cam");
    camera->m_fWidth = 1000.0f;
    camera->m_fAspectRatio = 2.0f;
    camera->m_vCenterPoint = {10.0f, 20.0f, 0.0f};
    // The visible frame matches width 1000 and aspect 2: ±500 wide and ±250 high.
    camera->m_rcVisibleFrame = {-500.0f, -250.0f, 500.0f, 250.0f, 0.0f};
    CTestLayer* a = AddLayer(*first, u"a", 1.0f);
    a->m_vStaticPos = {1.0f, 2.0f, 3.0f};
    a->m_blViewportSpace = true;
    AddLayer(*first, u"b", 0.0f);
    AddRamp(*first, a, u"m_fValue", 1.0f, 3.0f, 0.0f, 10.0f);
    // A second ramp drives the camera width itself, from 1000 to 500 over 2 seconds.
    AddRamp(*first, camera, u"m_fWidth", 0.0f, 2.0f, 1000.0f, 500.0f);
    // Markers are added out of order, 5 before 2.
    first->AddTimeMarker(5.0f);
    first->AddTimeMarker(2.0f);
    movie->AddChunk(first.Get());

    auto second = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    CTestLayer* c = AddLayer(*second, u"c", 0.0f);
    AddRamp(*second, c, u"m_fValue", 0.0f, 2.0f, 0.0f, 1.0f);
    movie->AddChunk(second.Get());
    return movie;
}

std::vector<uint8_t> CMovieTest::SaveBytes(CGMovie& movie) {
    CGMemFile f(4096, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(movie.Save(f));
    // GetSize(false) bounds the copy to the bytes the save wrote.
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

std::u16string CMovieTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = m_strRoot + "/" + name;
    testsupport::WriteFileBytes(path, bytes);
    return Utf8ToUtf16(path);
}

TRefPtr<CGMovie> CMovieTest::Load(const std::vector<uint8_t>& bytes, bool withRenderer, CGSndManager* sound) {
    // Every load writes the same name, overwriting the previous file.
    const std::u16string name = WriteFile("movie.vs", bytes);
    return TRefPtr<CGMovie>::Adopt(LoadMovieFile(name.c_str(), withRenderer ? m_renderer : nullptr, sound,
                                                 m_resources.Get(), nullptr, nullptr));
}

bool CMovieTest::LogHasText(const std::string& text) const {
    for (const std::string& line : LogLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// ---- The sound fixture ----

void CMovieSoundTest::SetUp() {
    CMovieTest::SetUp();
    // The current folder is saved for TearDown to restore.
    m_savedFolder = plat::GetCurrentFolder();
    const std::string folder = m_strRoot + "/sounds";
    std::filesystem::create_directories(folder);
    ClearSearchFolders();
    InitScrambleTag();
    // The scramble key, signature and shipped name table must initialise before the sound manager
    // starts.
    ASSERT_TRUE(InitScrambleKey());
    ASSERT_TRUE(InitScrambleSignature());
    ASSERT_TRUE(InitShippedNameTable());
    plat::audio::UseManualDevice(true);
    m_sound = new CGSndManager();
    ASSERT_TRUE(m_sound->Initialize(Utf8ToUtf16(folder).c_str(), nullptr));
    std::vector<int16_t> samples(441000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i % 30000);
    testsupport::WriteFileBytes(folder + "/track.wav",
                                audio_fixtures::WriteWav(audio_fixtures::WavFormat{}, samples));
}

void CMovieSoundTest::TearDown() {
    // m_sound stays null if SetUp stopped before creating it.
    if (m_sound) {
        m_sound->CleanUp();
        m_sound->Release();
    }
    plat::audio::UseManualDevice(false);
    ClearSearchFolders();
    ShutdownDataFiles();
    plat::SetCurrentFolder(m_savedFolder.c_str());
    CMovieTest::TearDown();
}

TRefPtr<CGMovie> CMovieSoundTest::SoundtrackMovie(uint32_t flags, float length) {
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    movie->m_strFilename.Assign(u"track.wav");
    movie->m_dwSndFlags = flags;
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* layer = new CTestLayer();
    layer->SetID(u"l");
    chunk->AddChild(layer);
    auto* ramp = new CTestRamp();
    // The ramp's action time sets the chunk length; its values do not matter.
    ramp->SetRange(0.0f, length, 0.0f, 1.0f);
    ramp->BindParam(layer, u"m_fValue");
    chunk->AddParamController(ramp);
    ramp->Release();
    layer->Release();
    movie->AddChunk(chunk.Get());
    const auto bytes = SaveBytes(*movie);
    Dispose(movie);
    // Loaded with the renderer and the sound manager so the soundtrack is opened through the
    // manager.
    return Load(bytes, true, m_sound);
}

float CMovieSoundTest::Mix(uint32_t frames) {
    // Interleaved stereo: two floats per frame, and out[0] is the left channel of the first frame.
    std::vector<float> out(2 * frames);
    plat::audio::MixForTest(out.data(), frames);
    return out[0];
}

} // namespace movietest
