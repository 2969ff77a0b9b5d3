// Readers that need a renderer: the level file, effect records and movie files. They run on the
// null drawing device (it records nothing and draws nothing) in a headless window, made once per
// process.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/effects/effect.h"
#include "engine/movie/movie.h"
#include "engine/objects/flight_object_classes.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/picture_text_object_classes.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/win_constants.h"
#include "platform/win/window.h"

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

// The game's display choices, without folders or cursors.
class CFuzzRenderHost : public IGERenderCallback {
public:
    bool EnterShaderFolder(bool) override { return true; }
    bool EnterDataFolder() override { return true; }
    void OnFreeResources(CGERenderer*, int32_t) override {}
    void OnRecreateResources(CGERenderer*, int32_t) override {}
    void SetDefaultRenderStates(CGERenderer*) override {}
    void FillDisplaySettings(CGERenderer*, CGERDisplaySettings* settings) override {
        if (!settings) return;
        settings->m_nWindowedClientWidth = 1366;
        settings->m_nWindowedClientHeight = 768;
        settings->m_nMinClientWidth = 1024;
        settings->m_nMinClientHeight = 768;
        settings->m_nMaxClientWidth = 1366;
        settings->m_nMaxClientHeight = 768;
        settings->m_fmtBackBuffer = D3DFMT_A8R8G8B8;
        settings->m_fmtDepthStencil = D3DFMT_D32;
        settings->m_fmtTexture = D3DFMT_A8R8G8B8;
        settings->m_poolTexture = D3DPOOL_MANAGED;
        settings->m_nBufferCount = 2;
        settings->m_blWindowed = true;
        settings->m_dwMinVertexShaderVersion = 0xFFFE0200u;
    }
    int32_t GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }
    bool OverrideClientSize(int32_t*, int32_t*) override { return false; }
};

// The process's renderer on the null device (kept for the whole run, as the game keeps its own).
CGERenderer* NullRenderer() {
    static CFuzzRenderHost host;
    static CGERenderer* renderer = [] {
        plat::SetGfxBackend(plat::GfxBackendKind::Null);
        HWND window = plat::CreateHeadlessWindow(1366, 768);
        return GERender_CreateGERenderer(&host, nullptr, window);
    }();
    return renderer;
}

void RegisterClasses() {
    RegisterBaseObjectClasses();
    RegisterHintObjectClasses();
    RegisterFlightObjectClasses();
    RegisterPictureAndTextObjectClasses();
    RegisterEffectClasses();
    RegisterMovieClasses();
}

} // namespace

// ---- The level file ----

int FuzzOne_level(const uint8_t* data, size_t size) {
    RegisterClasses();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGLevel* level = new CGLevel();
    if (level->LoadFromFile(nullptr, file, NullRenderer(), nullptr, nullptr, nullptr, nullptr)) {
        CGMemFile out(4096, kReadWrite);
        level->WriteLevelDataToFile(out, nullptr, nullptr);
    }
    level->CleanUp();
    level->Release();
    return 0;
}

void FuzzSeeds_level(fuzz::SeedList& seeds) {
    RegisterClasses();
    CGLevel* level = new CGLevel();
    CGMemFile file(4096, kReadWrite);
    level->WriteLevelDataToFile(file, nullptr, nullptr);
    level->CleanUp();
    level->Release();
    seeds.push_back(fuzz::TakeBytes(file));
}

// ---- Effect records ----

int FuzzOne_effects(const uint8_t* data, size_t size) {
    RegisterClasses();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    if (CGEffect* effect = ReadEffect(file, NullRenderer(), nullptr, false)) {
        CGMemFile out(4096, kReadWrite);
        effect->Save(out);
        effect->Clear();
        effect->Release();
    }
    return 0;
}

void FuzzSeeds_effects(fuzz::SeedList& seeds) {
    RegisterClasses();
    for (int32_t type = 0; type < 8; ++type) {
        CGEffect* effect = CreateEffect(type);
        if (!effect) continue;
        CGMemFile file(4096, kReadWrite);
        effect->Save(file);
        effect->Clear();
        effect->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    }
}

// ---- Movie files ----

int FuzzOne_movie(const uint8_t* data, size_t size) {
    RegisterClasses();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGMovie* movie = new CGMovie();
    if (movie->Load(file, NullRenderer(), nullptr, nullptr, nullptr, nullptr, nullptr)) {
        CGMemFile out(4096, kReadWrite);
        movie->Save(out);
    }
    movie->Clear();
    movie->Release();
    return 0;
}

void FuzzSeeds_movie(fuzz::SeedList& seeds) {
    RegisterClasses();
    CGMovie* movie = new CGMovie();
    CGMemFile file(4096, kReadWrite);
    movie->Save(file);
    movie->Clear();
    movie->Release();
    seeds.push_back(fuzz::TakeBytes(file));
}
