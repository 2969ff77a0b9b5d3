// Readers of what the screen shows: bitmap fonts and the renderer's measures of them, cursor files
// (.cur and .ani), geometry and material records, the texture path (pictures, masks, colour keys,
// 8-bit pictures), raw 32-bit picture records, Theora clips (the decoder alone, and the engine's
// clip manager with its worker threads) and window files read by the GUI manager.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/sfv_memory_data_source.h"
#include "engine/media/video_clips.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_material.h"
#include "engine/render/img32.h"
#include "engine/render/img_font.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_block.h"
#include "platform/files/win_constants.h"
#include "platform/video/clip_decoder.h"
#include "platform/video/theora_video_clip.h"
#include "platform/win/cursor_file.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/video/theora_fixture.h"
#include "tools/sampledata/cursor_writer.h"
#include "tools/sampledata/font_writer.h"
#include "tools/sampledata/level_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

using fuzz::ReadAll;
using fuzz::SavedBytes;

} // namespace

// ---- Bitmap fonts ----

void FuzzSetUp_fonts() {}

// Glyph lookups run only when Read succeeded and left a markup table. Codes 0, 97, 194 and on up
// to 65475 give 676 lookups across the 16-bit range.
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

// Three seeds: the ten-pixel font, one with a digit range and a Cyrillic range on a 256 x 8
// picture, and one with neither table nor picture.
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

// ---- The renderer's font measures ----
// The font read as above, made into the renderer's font on the null device, then measured, wrapped
// into a text block and drawn as the GUI's text controls do, in a frame.

void FuzzSetUp_fontmetrics() {
    // The null renderer is made here, once, before any input. Later calls in the run then find it
    // ready.
    fuzz::NullRenderer();
}

// The renderer's font is built only when Read succeeds. It is released inside that branch, before
// the source font.
int FuzzOne_fontmetrics(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGImgFont* font = new CGImgFont();
    if (font->Read(&file)) {
        CGImgFontR* shown = new CGImgFontR();
        shown->Create(fuzz::NullRenderer(), font);
        // Codes of every plane a string holds, the line breaks and tabs the wrapper treats apart.
        std::u16string text = u"Zarvo 0123 \u00e9\t\r\nA\\nB ";
        // About 260 extra codes, one every 251 from 1 up to 65256, are added after the fixed text.
        for (uint32_t code = 1; code < 0x10000; code += 251)
            text.push_back(static_cast<char16_t>(code));
        shown->GetTextWidth(text.c_str(), static_cast<int32_t>(text.size()));
        // A zero length is measured too, the empty-text case.
        shown->GetTextWidth(text.c_str(), 0);
        // The codes include 0, the largest 16-bit value and values beyond 16 bits, up to
        // 0xFFFFFFFF.
        for (uint32_t code : {0u, 32u, 65u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
            shown->GetCharAdvance(code);
            shown->HasGlyph(code);
        }
        CGTextBlock block;
        block.WrapText(text.c_str(), shown, 120.0f);
        // A width of 1 is narrower than any glyph in the text.
        block.WrapText(text.c_str(), shown, 1.0f);
        block.UpdateWidestLine(shown);
        block.GetTextHeight(shown);
        fuzz::DrawFrame([&](CGERenderer* renderer) {
            const CGRect rect{10.0f, 10.0f, 300.0f, 200.0f, 0.0f};
            block.Draw(renderer, shown, rect, EGTF_CenterX | EGTF_CenterY, EGTF_Shadow | EGTF_Outline8,
                       0xFFFFFFFFu, 0xFF000000u);
            shown->DrawText(renderer, text.c_str(), static_cast<int32_t>(text.size()), 5.0f, 5.0f, 0.0f,
                            0xFFFFFFFFu, EGTF_Right | EGTF_Bottom | EGTF_VertOffset1 | EGTF_VertOffset2);
        });
        shown->Release();
    }
    font->Release();
    return 0;
}

// The measures read the same fonts as the reader target, so they share its seeds.
void FuzzSeeds_fontmetrics(fuzz::SeedList& seeds) {
    FuzzSeeds_fonts(seeds);
}

// ---- The texture path ----
// Input: a mode byte (bit 0: a mask, bit 1: the 8-bit picture path, bit 2: mipmaps), the colour key
// (4 bytes), the picture's length (4 bytes), the picture, then the mask. Both are written as files
// and loaded by name, as levels and windows name them.

namespace {

// Reads four bytes low first: 01 02 03 04 gives 0x04030201. The top byte is cast before its shift
// so the shift is done in 32-bit unsigned arithmetic, not signed int.
uint32_t Word(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Builds the layout FuzzOne_textures reads. For example, mode 1, key 0 and a 100-byte picture give
// 9 header bytes, then the 100 picture bytes, then the mask.
fuzz::Bytes TextureInput(uint8_t mode, uint32_t key, const fuzz::Bytes& picture, const fuzz::Bytes& mask) {
    fuzz::Bytes out{mode};
    for (uint32_t word : {key, static_cast<uint32_t>(picture.size())})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    out.insert(out.end(), picture.begin(), picture.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

} // namespace

void FuzzSetUp_textures() {
    fuzz::NullRenderer();
}

// The declared picture length is clamped to what follows the 9-byte header. With 20 bytes and a
// declared 50, the picture gets 11 bytes and the mask none. The mask file is written even when it
// is empty.
int FuzzOne_textures(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t mode = data[0];
    const D3DCOLOR key = Word(data + 1);
    const size_t pictureSize = std::min<size_t>(Word(data + 5), size - 9);
    const std::u16string picture = fuzz::WriteScratchFile("picture.img", data + 9, pictureSize);
    const std::u16string mask =
        fuzz::WriteScratchFile("mask.img", data + 9 + pictureSize, size - 9 - pictureSize);
    // An empty path means a scratch file could not be written.
    if (picture.empty() || mask.empty()) return 0;
    CGERenderer* renderer = fuzz::NullRenderer();
    // Bit 1 takes the 8-bit path and returns, so bits 0 and 2 have no effect there.
    if (mode & 2) {
        if (CGImg8* grey = renderer->LoadImg8FromFile(picture.c_str())) {
            grey->GetCoverage();
            grey->Release();
        }
        return 0;
    }
    SIZE pictureSizeOut = {};
    bool found = false;
    // With D3DX, 0 levels asks for the full mipmap chain and 1 for the top level alone.
    const UINT levels = (mode & 4) ? 0 : 1;
    // With bit 0 the picture and mask are combined with linear filtering. Without it the picture
    // alone is loaded with no filter.
    IDirect3DTexture9* texture =
        (mode & 1) ? renderer->CreateMaskedTexture(picture.c_str(), mask.c_str(), key, levels,
                                                   D3DFMT_A8R8G8B8, D3DX_FILTER_LINEAR, D3DX_FILTER_BOX,
                                                   D3DPOOL_MANAGED, &pictureSizeOut, &found)
                   : renderer->CreateTexture(picture.c_str(), key, levels, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE,
                                             D3DX_FILTER_BOX, D3DPOOL_MANAGED, &pictureSizeOut, &found);
    if (texture) texture->Release();
    return 0;
}

void FuzzSeeds_textures(fuzz::SeedList& seeds) {
    using namespace gfxfix;
    // A 6 x 5 picture. The pixel at index 7 is set to the same colour the seeds below pass as the
    // key.
    Picture colour = MakePicture(6, 5);
    colour.argb[7] = 0xFFFF00FFu; // the colour key's pixel
    Picture grey = MakePicture(6, 5);
    for (uint32_t& pixel : grey.argb)
        pixel = 0xFF000000u | (pixel & 0xFFu) * 0x010101u;
    const fuzz::Bytes png = WritePng(colour, PngKind::Rgb8);
    const fuzz::Bytes maskPng = WritePng(grey, PngKind::Grey8);
    // The modes seeded are 0 (plain), 4 (mipmaps with a key), 1 (mask), 5 (mask and mipmaps) and 2
    // (8-bit). They use PNG, TGA, BMP and JPEG pictures.
    seeds.push_back(TextureInput(0, 0, png, {}));
    seeds.push_back(TextureInput(4, 0xFFFF00FFu, png, {}));
    seeds.push_back(TextureInput(1, 0, png, maskPng));
    seeds.push_back(
        TextureInput(5, 0xFFFF00FFu, WriteTga(colour, 32, true, false), WriteBmp(grey, 24, false)));
    seeds.push_back(TextureInput(1, 0, WriteJpeg(colour, 80), WritePng(MakePicture(3, 3), PngKind::Grey8)));
    seeds.push_back(TextureInput(2, 0, maskPng, {}));
    seeds.push_back(TextureInput(2, 0, WriteTga(grey, 24, false, true), {}));
    seeds.push_back(TextureInput(2, 0, WriteBmp(colour, 32, true), {}));
}

// ---- Raw 32-bit picture records ----

void FuzzSetUp_rawpictures() {
    fuzz::NullRenderer();
}

// The lambda's result tells ReadAll whether this record was read. A texture is made only from a
// picture that was read, after it has been written back out.
int FuzzOne_rawpictures(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGImg32* image = new CGImg32();
        const bool read = image->Read(&file);
        if (read) {
            CGMemFile out(4096, kReadWrite);
            image->Write(&out);
            if (IDirect3DTexture9* texture =
                    fuzz::NullRenderer()->CreateTextureFromImg32(image, D3DFMT_A8R8G8B8))
                texture->Release();
        }
        image->Release();
        return read;
    });
    return 0;
}

void FuzzSeeds_rawpictures(fuzz::SeedList& seeds) {
    CGMemFile file(4096, kReadWrite);
    // Image sizes are side x (side + 1): 1 x 2, 3 x 4 and 16 x 17. All go into one file, followed
    // by an image that was never created.
    for (int32_t side : {1, 3, 16}) {
        CGImg32* image = new CGImg32();
        image->Create(side, side + 1);
        for (int32_t i = 0; i < side * (side + 1); ++i)
            image->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10203);
        image->Write(&file);
        image->Release();
    }
    CGImg32* empty = new CGImg32();
    empty->Write(&file);
    empty->Release();
    seeds.push_back(fuzz::TakeBytes(file));
}

// ---- Cursor files ----

void FuzzSetUp_cursors() {}

// The reader's result and error text are not checked. The target only runs the parse.
int FuzzOne_cursors(const uint8_t* data, size_t size) {
    plat::CursorFileData cursor;
    std::string error;
    plat::ReadCursorFile(data, size, &cursor, &error);
    return 0;
}

void FuzzSeeds_cursors(fuzz::SeedList& seeds) {
    using namespace renderfix;
    seeds.push_back(WriteSolidCur(0xFF2040C0u, 3, 4, 16));
    // An 8 x 8, 4-bit image with three colours, every pixel using colour 2 and one mask bit set.
    // The monochrome copy keeps the mask and switches to 1-bit pixels of colour 1.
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
    // Three rates and a three-step sequence play the first frame again after the second.
    ani.rates = {3, 5, 7};
    ani.sequence = {0, 1, 0};
    seeds.push_back(WriteAni(ani));
}

// ---- Geometry and material records ----

void FuzzSetUp_geometry() {}

int FuzzOne_geometry(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        // A record that does not read returns false to ReadAll. A read geometry is saved back and
        // asked for its minimum depth.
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
    // One quad is seeded per material class from 0 through EGEMC_Wave. A class for which
    // CreateExpMaterial gives null leaves its quad without a material.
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

void FuzzSetUp_materials() {}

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
    // Classes for which CreateExpMaterial returns null are skipped, so a seed is added only for
    // each class it can make.
    for (int32_t kind = EGEMC_Simple; kind <= EGEMC_Wave; ++kind) {
        CGExpMaterial* material = CreateExpMaterial(kind);
        if (!material) continue;
        seeds.push_back(SavedBytes([&](CGMemFile& file) { material->Save(&file); }));
        material->Release();
    }
}

// ---- Theora clips ----

void FuzzSetUp_clips() {}

int FuzzOne_clips(const uint8_t* data, size_t size) {
    CSFVMemoryDataSource source;
    // The clip is played from memory. If the source refuses the bytes, or the decoder cannot open
    // them, the run ends.
    if (!source.LoadFromMemory(data, static_cast<uint32_t>(size))) return 0;
    video_kit::ClipDecoder decoder;
    std::string error;
    if (!decoder.open(&source, error)) return 0;
    th_ycbcr_buffer picture;
    int64_t index = 0;
    // Bounded: a hostile clip may claim millions of frames.
    for (int i = 0; i < 32; ++i)
        if (decoder.decodeFrame(0, picture, index) != video_kit::ClipDecoder::Result::Frame) break;
    // Seeks to the middle frame only when the decoder reports a frame count, and decodes there
    // only if the seek succeeded.
    if (decoder.numFrames() > 0 && decoder.seekToFrame(decoder.numFrames() / 2))
        decoder.decodeFrame(decoder.numFrames() / 2, picture, index);
    // Decoding from frame 0 again checks that rewinding restores a usable state.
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
    // The mixed clip uses 4:4:4 pixels, carries a Vorbis track, repeats pictures and flushes pages
    // every third one.
    mixed.duplicates = {{2, 2}};
    mixed.flushEvery = 3;
    seeds.push_back(video_fixture::Encode(mixed).bytes);
}

// ---- The engine's video clips ----
// Input: a byte of options (bit 0: four-byte pixels), then the clip. The clip is opened from a file
// by the engine's manager (two users: two decoding threads), played frame by frame while the
// workers decode, sought, looped, restarted, stopped and closed.

namespace {

// The static initializer runs once per process. The manager is acquired twice, giving two users
// and so two decoding threads. At exit both references are released, stopping the workers before
// the leak check.
void HoldVideoManager() {
    static const bool held = [] {
        AcquireVideoManager();
        AcquireVideoManager();
        // The workers end before the leak check runs at exit.
        std::atexit([] {
            ReleaseVideoManager();
            ReleaseVideoManager();
        });
        return true;
    }();
    (void)held;
}

// Steps of a frame's length, each giving the workers a moment, taking every due frame.
void PlayFrames(TheoraVideoClip* clip, int steps) {
    // Each step updates the manager by 0.04 s and then takes at most one frame. A bit of the first
    // pixel is flipped, only when the frame has pixels, rows and a stride, so the buffer is really
    // touched. The short sleep gives the worker threads time to run.
    for (int i = 0; i < steps; ++i) {
        GetVideoManager()->update(0.04f);
        CGVideoFrameInfo frame;
        if (GetVideoClipFrame(clip, frame)) {
            if (frame.pPixels && frame.nHeight > 0 && frame.nStride > 0) frame.pPixels[0] ^= 1;
            PopVideoClipFrame(clip);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

} // namespace

void FuzzSetUp_videoclips() {
    HoldVideoManager();
}

int FuzzOne_videoclips(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::u16string path = fuzz::WriteScratchFile("clip.ogv", data + 1, size - 1);
    CGVideoClipInfo info;
    // Bit 0 of the options byte selects four-byte pixels. The rest of the input is the clip file.
    if (path.empty() || !OpenVideoClip(path.c_str(), (data[0] & 1) != 0, info)) return 0;
    TheoraVideoClip* clip = info.pClip;
    PlayFrames(clip, 6);
    // The clip is sought to half its reported duration, then played at four times speed with
    // auto-restart on.
    clip->seek(info.fDuration * 0.5f);
    clip->setAutoRestart(true);
    clip->setPlaybackSpeed(4.0f);
    PlayFrames(clip, 6);
    PauseVideoClip(clip);
    RestartVideoClip(clip);
    PlayVideoClip(clip);
    PlayFrames(clip, 3);
    StopVideoClip(clip);
    // The clip's index is found before the manager destroys it, and that index is then removed
    // from the engine's registry. This runs only while the clip is still registered and the
    // manager exists.
    if (IsVideoClipRegistered(clip) && GetVideoManager()) {
        const int32_t index = FindVideoClip(clip);
        GetVideoManager()->destroyVideoClip(clip);
        RemoveVideoClipAt(index);
    }
    return 0;
}

// The options byte counts up per seed: the plain clip gets 0 (bit 0 clear), the mixed one 1
// (four-byte pixels).
void FuzzSeeds_videoclips(fuzz::SeedList& seeds) {
    fuzz::SeedList clips;
    FuzzSeeds_clips(clips);
    uint8_t options = 0;
    for (const fuzz::Bytes& clip : clips) {
        fuzz::Bytes seed{options++};
        seed.insert(seed.end(), clip.begin(), clip.end());
        seeds.push_back(seed);
    }
}

// ---- Window files ----

void FuzzSetUp_windows() {
    // The GUI manager is made before the first input and reused by every run.
    fuzz::GuiManager();
}

int FuzzOne_windows(const uint8_t* data, size_t size) {
    CGUIManager3* manager = fuzz::GuiManager();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    // A window that reads is saved back, updated once, closed through the manager and then
    // released.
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
    // One window of every registered child class, and an empty one.
    auto* wnd = new CGUIWnd3;
    wnd->SetID(u"w");
    seeds.push_back(SavedBytes([&](CGMemFile& file) { wnd->Save(file); }));
    for (int32_t id = 1; id <= 40; ++id) {
        CGUIControl3* c = CreateGUIControl(id);
        // Ids that give no control are skipped, and so is id 2, even when a control is made for
        // it.
        if (!c || id == 2) {
            if (c) c->Release();
            continue;
        }
        std::u16string name = u"c";
        // Names run from 'A' + id, so id 1 gives "cB", each name distinct within the window.
        name += char16_t(u'A' + id);
        c->SetID(name.c_str());
        wnd->AddChild(c);
        c->Release();
    }
    seeds.push_back(SavedBytes([&](CGMemFile& file) { wnd->Save(file); }));
    // The children are cleared before the window's last reference is dropped.
    wnd->Clear();
    wnd->Release();
}
