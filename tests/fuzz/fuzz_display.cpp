// Readers of what the screen shows: bitmap fonts, cursor files (.cur and .ani), geometry and
// material records, Theora clips and window files read by the GUI manager.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/sfv_memory_data_source.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_material.h"
#include "engine/render/img_font.h"
#include "platform/video/clip_decoder.h"
#include "platform/win/cursor_file.h"
#include "platform/win/win_constants.h"
#include "tests/fixtures/render/cursor_writer.h"
#include "tests/fixtures/video/theora_fixture.h"
#include "tools/sampledata/font_writer.h"
#include "tools/sampledata/level_builder.h"

#include <string>

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Reads records one after the other until one fails.
template <class TRead>
void ReadAll(const uint8_t* data, size_t size, TRead read) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    while (read(file)) {}
}

template <class TSave>
fuzz::Bytes SavedBytes(TSave save) {
    CGMemFile file(4096, kReadWrite);
    save(file);
    return fuzz::TakeBytes(file);
}

} // namespace

// ---- Bitmap fonts ----

int FuzzOne_fonts(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGImgFont* font = new CGImgFont();
    if (font->Read(&file) && font->m_pMarkup) {
        // Every code a string can hold, looked up as the renderer does.
        for (uint32_t code = 0; code < 0x10000; code += 97)
            font->m_pMarkup->FindGlyph(code);
    }
    font->Release();
    return 0;
}

void FuzzSeeds_fonts(fuzz::SeedList& seeds) {
    using namespace renderfix;
    seeds.push_back(WriteFont(TenPixelFont()));
    FontSpec two;
    two.ranges = {UniformRange(u'0', u'9', 3, 5), UniformRange(0x410, 0x44F, 4, 6)};
    two.pictureWidth = 256;
    two.pictureHeight = 8;
    seeds.push_back(WriteFont(two));
    FontSpec bare;
    bare.hasTable = false;
    bare.hasPicture = false;
    seeds.push_back(WriteFont(bare));
}

// ---- Cursor files ----

int FuzzOne_cursors(const uint8_t* data, size_t size) {
    plat::CursorFileData cursor;
    std::string error;
    plat::ReadCursorFile(data, size, &cursor, &error);
    return 0;
}

void FuzzSeeds_cursors(fuzz::SeedList& seeds) {
    using namespace renderfix;
    seeds.push_back(WriteSolidCur(0xFF2040C0u, 3, 4, 16));
    CurImage palette;
    palette.width = palette.height = 8;
    palette.bits = 4;
    palette.palette = {0x000000u, 0xFFFFFFu, 0xFF0000u};
    palette.pixels.assign(64, 2);
    palette.mask.assign(64, 0);
    palette.mask[9] = 1;
    CurImage mono = palette;
    mono.bits = 1;
    mono.palette = {0x000000u, 0xFFFFFFu};
    mono.pixels.assign(64, 1);
    seeds.push_back(WriteCur({palette, mono}));
    AniSpec ani;
    ani.frames = {WriteSolidCur(0xFF00FF00u, 0, 0, 8), WriteSolidCur(0xFFFF0000u, 1, 1, 8)};
    ani.rates = {3, 5, 7};
    ani.sequence = {0, 1, 0};
    seeds.push_back(WriteAni(ani));
}

// ---- Geometry and material records ----

int FuzzOne_geometry(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGExpGeometry* geometry = ReadExpGeometry(&file);
        if (!geometry) return false;
        CGMemFile out(4096, kReadWrite);
        geometry->Save(&out);
        geometry->GetMinDepth();
        geometry->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_geometry(fuzz::SeedList& seeds) {
    for (int32_t material = 0; material <= EGEMC_Wave; ++material) {
        TVFG* faces = sampledata::QuadFaces(-8.0f, -6.0f, 8.0f, 6.0f, 0.5f);
        if (CGExpMaterial* m = CreateExpMaterial(material)) {
            faces->SetMaterial(m);
            m->Release();
        }
        auto* geometry = new CGExpSimpleGeometry();
        geometry->SetFaces(faces);
        faces->Release();
        geometry->SetName(u"quad");
        seeds.push_back(SavedBytes([&](CGMemFile& file) { geometry->Save(&file); }));
        geometry->Release();
    }
}

int FuzzOne_materials(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGExpMaterial* material = ReadExpMaterial(&file);
        if (!material) return false;
        CGMemFile out(4096, kReadWrite);
        material->Save(&out);
        material->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_materials(fuzz::SeedList& seeds) {
    for (int32_t kind = EGEMC_Simple; kind <= EGEMC_Wave; ++kind) {
        CGExpMaterial* material = CreateExpMaterial(kind);
        if (!material) continue;
        seeds.push_back(SavedBytes([&](CGMemFile& file) { material->Save(&file); }));
        material->Release();
    }
}

// ---- Theora clips ----

int FuzzOne_clips(const uint8_t* data, size_t size) {
    CSFVMemoryDataSource source;
    if (!source.LoadFromMemory(data, static_cast<uint32_t>(size))) return 0;
    video_kit::ClipDecoder decoder;
    std::string error;
    if (!decoder.open(&source, error)) return 0;
    th_ycbcr_buffer picture;
    int64_t index = 0;
    // Bounded: a hostile clip may claim millions of frames.
    for (int i = 0; i < 32; ++i)
        if (decoder.decodeFrame(0, picture, index) != video_kit::ClipDecoder::Result::Frame) break;
    if (decoder.numFrames() > 0 && decoder.seekToFrame(decoder.numFrames() / 2))
        decoder.decodeFrame(decoder.numFrames() / 2, picture, index);
    if (decoder.rewind()) decoder.decodeFrame(0, picture, index);
    return 0;
}

void FuzzSeeds_clips(fuzz::SeedList& seeds) {
    video_fixture::Options plain;
    plain.pictures = 8;
    seeds.push_back(video_fixture::Encode(plain).bytes);
    video_fixture::Options mixed = plain;
    mixed.pixelFormat = TH_PF_444;
    mixed.withVorbis = true;
    mixed.duplicates = {{2, 2}};
    mixed.flushEvery = 3;
    seeds.push_back(video_fixture::Encode(mixed).bytes);
}

// ---- Window files ----

namespace {

// The manager of the process, bound to the null device (window reads only need the renderer).
CGUIManager3* FuzzManager() {
    static CGUIManager3* manager = [] {
        RegisterGUIControlClasses();
        auto* m = new CGUIManager3;
        m->Bind(fuzz::NullRenderer(), nullptr, u".");
        return m;
    }();
    return manager;
}

} // namespace

int FuzzOne_windows(const uint8_t* data, size_t size) {
    CGUIManager3* manager = FuzzManager();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    if (CGUIWnd3* wnd = manager->ReadWnd(file, 0)) {
        CGMemFile out(4096, kReadWrite);
        wnd->Save(out);
        wnd->Update(0.05f);
        manager->CloseWnd(wnd);
        wnd->Release();
    }
    return 0;
}

void FuzzSeeds_windows(fuzz::SeedList& seeds) {
    FuzzManager();
    // One window of every registered child class, and an empty one.
    auto* wnd = new CGUIWnd3;
    wnd->SetID(u"w");
    seeds.push_back(SavedBytes([&](CGMemFile& file) { wnd->Save(file); }));
    for (int32_t id = 1; id <= 40; ++id) {
        CGUIControl3* c = CreateGUIControl(id);
        if (!c || id == 2) {
            if (c) c->Release();
            continue;
        }
        const std::u16string name = u"c" + std::u16string(1, char16_t(u'A' + id));
        c->SetID(name.c_str());
        wnd->AddChild(c);
        c->Release();
    }
    seeds.push_back(SavedBytes([&](CGMemFile& file) { wnd->Save(file); }));
    wnd->Clear();
    wnd->Release();
}
