/*
 * Plays a movie made of chunks, shown one at a time, together with an optional soundtrack and the
 * services the chunks load and draw with: renderer, sound manager, resource host, GUI manager and
 * localisation table. Load stores the services. LoadBody then reads the header record and each
 * chunk record in turn, and selects chunk 0. Update steps the current chunk and moves on when the
 * chunk reports 0. SetCurrentChunk frees the old chunk's resources, prepares the new one and sets
 * a two-call skip counter that Update consumes first. Drawing either outlines the viewport's
 * frames or draws the chunk into a device viewport fitted to a target rectangle.
 */
#include "engine/movie/movie.h"

#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/shipped_names.h"
#include "engine/core/str_loc_table.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/movie/container_movie_layer.h"
#include "engine/movie/effect_movie_layers.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_command_controller.h"
#include "engine/movie/movie_controllers.h"
#include "engine/movie/movie_spline_controllers.h"
#include "engine/movie/simple_movie_layer.h"
#include "engine/movie/sound_movie_layer.h"
#include "engine/movie/subtitles_movie_layer.h"
#include "engine/movie/text_movie_layer.h"
#include "engine/movie/video_movie_layer.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/renderer.h"
#include "engine/render/resource_host.h"
#include "engine/render/viewport_fit.h"
#include "platform/files/win_constants.h"

#include <cmath>

namespace DI20 {

namespace {

// Written first by Save. LoadBody reads this field but does not compare it.
constexpr int32_t kMovieRecordVersion = 1;
// A chunk record is at least its version, presence, layer and controller counts.
constexpr uint32_t kMinChunkBytes = 16;

// SetParam handles these two names itself, so an int can be written to them even though their rows
// are labelled read-only.
bool IsSizeParam(const char16_t* name) {
    return ParamNamesEqual(name, u"m_ivViewportWidth") || ParamNamesEqual(name, u"m_ivViewportHeight");
}

} // namespace

uint32_t SndFlagsToOptions(uint32_t flags) {
    // The fade bits pass through unchanged, static maps to the sample option and looping maps to
    // the loop option. Every other flag bit, kMovieSndPlayMulti included, is dropped here.
    uint32_t options = flags & (kMovieSndFadeIn | kMovieSndFadeOut);
    if (flags & kMovieSndStatic) options |= SND_OPT_SAMPLE;
    if (flags & kMovieSndLooping) options |= SND_OPT_LOOP;
    return options;
}

// ---- Rows ----

constinit const CGParamRow CGMovie::s_paramRows[] = {
    ParamSection(u"Movie properties"),
    ParamRow(u"m_strFilename", EPT_FILE_NAME, u"File name")
        .Member<&CGMovie::m_strFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* movie = static_cast<CGMovie*>(self);
            movie->m_strFilename.Assign(*static_cast<const CGString*>(value));
            // Each sound setter rebuilds the soundtrack so the new name, flags or type apply at
            // once. Without a sound manager or a name, the soundtrack becomes null.
            movie->CreateSoundtrack();
            return true;
        }),
    ParamRow(u"m_dwSndFlags", EPT_FLAGS, u"Sound flags")
        .Member<&CGMovie::m_dwSndFlags>()
        .Flags(kMovieSndFlagNames, kMovieSndFlagValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* movie = static_cast<CGMovie*>(self);
            // The editor hands the value over as an int32, which is stored as unsigned.
            movie->m_dwSndFlags = static_cast<uint32_t>(*static_cast<const int32_t*>(value));
            movie->CreateSoundtrack();
            return true;
        }),
    ParamRow(u"m_dwSndType", EPT_ENUM, u"Sound type")
        .Member<&CGMovie::m_dwSndType>()
        .Enum(kMovieSndTypeNames, kMovieSndTypeValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* movie = static_cast<CGMovie*>(self);
            movie->m_dwSndType = static_cast<uint32_t>(*static_cast<const int32_t*>(value));
            movie->CreateSoundtrack();
            return true;
        }),
    ParamRow(u"m_ivViewportWidth", EPT_INT, u"ViewportWidth[ReadOnly]").Member<&CGMovie::m_ivViewportWidth>(),
    ParamRow(u"m_ivViewportHeight", EPT_INT, u"ViewportHeight[ReadOnly]")
        .Member<&CGMovie::m_ivViewportHeight>(),
    ParamRow(u"m_blPlay", EPT_COMMAND, u"Play").Set([](CEditParams* self, const void*) -> bool {
        // Command rows ignore the value and only run the action.
        static_cast<CGMovie*>(self)->PlaySoundtrack();
        return true;
    }),
    ParamRow(u"m_blStop", EPT_COMMAND, u"Stop").Set([](CEditParams* self, const void*) -> bool {
        static_cast<CGMovie*>(self)->StopSoundtrack();
        return true;
    }),
    ParamSectionEnd(u"__Movie properties"),
};
// The table has no parent table.
constinit const CGParamTable CGMovie::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Life ----

CGMovie::CGMovie() {
    m_arrChunks.SetGrowStep(8);
}

CGMovie::~CGMovie() {
    // Inside the destructor this runs CGMovie's own Clear.
    CGMovie::Clear();
}

CEditParams* CGMovie::QueryInterface(int32_t interfaceId) {
    // Only interface 0 is answered.
    if (interfaceId != 0) return nullptr;
    return NewRef(this);
}

bool CGMovie::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (IsSizeParam(name)) {
        // A value of any other type is refused. Otherwise the name picks the width or the height.
        if (value.m_nType != EPT_INT) return false;
        (ParamNamesEqual(name, u"m_ivViewportWidth") ? m_ivViewportWidth : m_ivViewportHeight) =
            value.m_nValue;
        return true;
    }
    return CEditParams::SetParam(name, value);
}

void CGMovie::Clear() {
    m_nCurrentChunk = -1;
    m_nSkipCounter = 0;
    if (m_pSoundtrack) m_pSoundtrack->StopNow();
    m_pSoundtrack = nullptr;
    m_dwSndType = 2;
    m_dwSndFlags = 0;
    // The references are moved to a local array first, so the movie's list is already empty while
    // each chunk's Clear runs, and the local references keep every chunk alive until its Clear is
    // done.
    TRefArray<CGMovieChunk> chunks;
    chunks.Reserve(m_arrChunks.GetCount());
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        chunks.AppendRef(m_arrChunks.GetAt(i));
    m_arrChunks.ReleaseAll();
    for (uint32_t i = 0; i < chunks.GetCount(); ++i)
        chunks.GetAt(i)->Clear();
    chunks.ReleaseAll();
    // The services are dropped last. The file name, viewport size and play state are not touched
    // by Clear.
    m_pLocTable = nullptr;
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    m_pResourceHost = nullptr;
    m_pGUIManager = nullptr;
}

void CGMovie::ResetViewportSize() {
    // The defaults restored here are 1366 x 768.
    m_ivViewportWidth = 1366;
    m_ivViewportHeight = 768;
}

CGMovieChunk* CGMovie::PeekChunk(int32_t index) const {
    // A negative index, such as the -1 that Clear sets, means no chunk.
    return index >= 0 ? m_arrChunks.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

CGMovieChunk* CGMovie::CurrentChunk() const {
    return PeekChunk(m_nCurrentChunk);
}

bool CGMovie::AddChunk(CGMovieChunk* chunk) {
    // A null chunk is refused. Otherwise the chunk is linked to this movie before it is appended.
    if (!chunk) return false;
    chunk->SetMovie(this);
    return m_arrChunks.AppendRef(chunk);
}

// ---- Services ----

void CGMovie::SetResourceHost(CGResourceHost* host) {
    m_pResourceHost.Reset(host);
}

void CGMovie::SetGUIManager(CGResourceHost* manager) {
    m_pGUIManager.Reset(manager);
}

void CGMovie::SetRenderer(CGERenderer* renderer) {
    m_pRenderer.Reset(renderer);
}

void CGMovie::SetSoundManager(CGSndManager* sound) {
    m_pSndManager.Reset(sound);
}

CGResourceHost* CGMovie::GetResourceHost() {
    // Each Get returns a new reference that the caller must release.
    return m_pResourceHost.NewRef();
}

CGResourceHost* CGMovie::GetGUIManager() {
    return m_pGUIManager.NewRef();
}

CGERenderer* CGMovie::GetRenderer() {
    return m_pRenderer.NewRef();
}

CGSndManager* CGMovie::GetSoundManager() {
    return m_pSndManager.NewRef();
}

CGImgFontR* CGMovie::GetFont(const char16_t* alias) {
    // When a resource host is set, its answer is returned even if that answer is null. The GUI
    // manager is only asked when there is no resource host.
    if (m_pResourceHost) return m_pResourceHost->GetFont(alias);
    if (m_pGUIManager) return m_pGUIManager->GetFont(alias);
    return nullptr;
}

bool CGMovie::LoadLocTable(const char16_t* fileName, bool merge) {
    // The table is created on the first call. A null fileName only makes sure the table exists,
    // and the result is true whatever LoadFile does.
    if (!m_pLocTable) m_pLocTable = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable());
    if (fileName) m_pLocTable->LoadFile(fileName, merge);
    return true;
}

const char16_t* CGMovie::GetLocString(const char16_t* key) {
    // The lookup order is the own table, then the resource host, then the GUI manager. When none
    // of them has text, the key itself is returned, and a null key returns null.
    if (!key) return key;
    if (m_pLocTable) {
        if (const char16_t* own = m_pLocTable->GetString(key)) return own;
    }
    // A host answers the key itself when it has no text for it.
    for (CGResourceHost* host : {m_pResourceHost.Get(), m_pGUIManager.Get()}) {
        if (!host) continue;
        const char16_t* text = host->GetLocString(key);
        if (text && text != key) return text;
    }
    return key;
}

// ---- Soundtrack ----

void RecreateMovieSound(TRefPtr<CGBassSound>& sound, CGSndManager* manager, const CGString& name,
                        uint32_t options, uint32_t type) {
    // The old sound is stopped before it is released. A new one is made only when there is both a
    // manager and a name.
    if (sound) sound->StopNow();
    sound = nullptr;
    if (manager && name.HasText())
        sound = TRefPtr<CGBassSound>::Adopt(
            manager->GetSound(name.GetText(), options, static_cast<int32_t>(type)));
}

void PlayMovieSound(CGBassSound* sound, uint32_t flags) {
    if (!sound) return;
    // A sound that is fading out is cut so that Play restarts it. A sound that is already playing
    // is left alone unless kMovieSndPlayMulti is set.
    if (sound->IsFadingOut()) sound->StopNow();
    if (sound->IsPlaying() && !(flags & kMovieSndPlayMulti)) return;
    sound->Play(false);
}

void CGMovie::CreateSoundtrack() {
    RecreateMovieSound(m_pSoundtrack, m_pSndManager, m_strFilename, SndFlagsToOptions(m_dwSndFlags),
                       m_dwSndType);
}

void CGMovie::PlaySoundtrack() {
    PlayMovieSound(m_pSoundtrack, m_dwSndFlags);
}

void CGMovie::StopSoundtrack() {
    if (m_pSoundtrack) m_pSoundtrack->Stop();
}

// ---- Playback ----

void CGMovie::Play() {
    m_blPlaying = true;
    // Play arms the soundtrack fade-out again.
    m_blFadeOutArmed = true;
    PlaySoundtrack();
}

void CGMovie::Pause() {
    m_blPlaying = false;
    StopSoundtrack();
}

void CGMovie::Stop() {
    // Stop rewinds to chunk 0, which prepares that chunk and sets the skip counter.
    SetCurrentChunk(0);
    m_blPlaying = false;
    StopSoundtrack();
    m_blFadeOutArmed = true;
}

int32_t CGMovie::Update(float dt) {
    // Right after a chunk change, the next two calls return 1 without touching the chunk.
    if (m_nSkipCounter > 0) {
        --m_nSkipCounter;
        return 1;
    }
    if (!m_blPlaying) return 4;
    // The movie and the chunk are held for the duration of the step, so they outlive anything the
    // chunk update releases.
    const TRefPtr<CGMovie> self(this);
    int32_t result = 4;
    if (CGMovieChunk* chunk = CurrentChunk()) {
        const TRefPtr<CGMovieChunk> hold(chunk);
        const int32_t r = chunk->Update(dt);
        // A chunk result of 0 means the chunk has ended, and NextChunk's code is returned instead.
        // With no current chunk, the result stays 4.
        result = r != 0 ? r : NextChunk();
    }
    CGMovieChunk* current = CurrentChunk();
    // The fade-out starts once, on the last chunk, when the time left is no more than the fade-out
    // time. For example, length 10, time 8.5 and fade 2 leave 1.5, which is 2 or less, so
    // StopSoundtrack runs and the flag blocks a repeat.
    if (m_blFadeOutArmed && m_pSoundtrack && (m_dwSndFlags & kMovieSndFadeOut) && current &&
        m_nCurrentChunk == GetChunkCount() - 1) {
        if (current->GetLength() - current->GetTime() <= m_pSoundtrack->GetFadeOutTime()) {
            m_blFadeOutArmed = false;
            StopSoundtrack();
        }
    }
    return result;
}

int32_t CGMovie::NextChunk() {
    // The result is 2 without a renderer and 1 after a move. On the last chunk, for example index
    // 2 of 3, SetCurrentChunk(3) fails, the result is 0 and the current chunk stays 2.
    if (!m_pRenderer) return 2;
    return m_nCurrentChunk < GetChunkCount() && SetCurrentChunk(m_nCurrentChunk + 1) ? 1 : 0;
}

int32_t CGMovie::PrevChunk() {
    if (!m_pRenderer) return 2;
    // On the first chunk this reports 3 and nothing changes.
    if (m_nCurrentChunk == 0) return 3;
    return SetCurrentChunk(m_nCurrentChunk - 1) ? 1 : 2;
}

bool CGMovie::SetCurrentChunk(int32_t index) {
    // An index at or past the end is refused with no change. A negative index is accepted and
    // leaves no chunk current.
    if (index >= GetChunkCount()) return false;
    const TRefPtr<CGMovie> self(this);
    if (CGMovieChunk* old = CurrentChunk(); old && m_pRenderer) {
        // The old chunk's managed and pure resources are released, and the renderer frees what is
        // unused, before the new chunk creates its resources.
        old->OnFreeResources(m_pRenderer, nEDXRT_Managed);
        old->OnFreeResources(m_pRenderer, nEDXRT_Pure);
        m_pRenderer->FreeUnusedResources();
    }
    m_nCurrentChunk = index;
    PrepareChunk(index);
    m_nSkipCounter = 2;
    CGMovieChunk* chunk = CurrentChunk();
    if (!chunk) return true; // a negative index: nothing is current
    const TRefPtr<CGMovieChunk> hold(chunk);
    for (int32_t i = 0; i < chunk->GetChildCount(); ++i) {
        // GetChild hands back a new reference, which is adopted here so it is released at the end
        // of each pass.
        const TRefPtr<CGMovieLayer> layer = TRefPtr<CGMovieLayer>::Adopt(chunk->GetChild(i));
        if (layer) layer->RefreshTexts();
    }
    // The time is reset after the Update(0) that PrepareChunk runs.
    chunk->SetTime(0.0f);
    return true;
}

bool CGMovie::PrepareChunk(int32_t index) {
    CGMovieChunk* chunk = PeekChunk(index);
    if (!chunk) return false;
    const TRefPtr<CGMovieChunk> hold(chunk);
    // The steps run in this order: resources with the movie's renderer, then controller binding, a
    // clock rewind and an Update(0), so the start state is in place before the first draw.
    chunk->CreateResources(m_pRenderer);
    chunk->BindControllers();
    chunk->RewindClock();
    chunk->Update(0.0f);
    return true;
}

bool CGMovie::NextMarker() {
    CGMovieChunk* chunk = CurrentChunk();
    if (chunk && chunk->NextTimeMarker()) return true;
    // This also reports true when NextChunk returns 2 for a missing renderer.
    return NextChunk() != 0;
}

bool CGMovie::PrevMarker() {
    CGMovieChunk* chunk = CurrentChunk();
    if (chunk && chunk->PrevTimeMarker()) return true;
    // PrevMarker reports true whether or not it moved.
    PrevChunk();
    return true;
}

void CGMovie::OnRecreateResources(CGERenderer* renderer, int32_t resourceKind) {
    CGMovieChunk* chunk = CurrentChunk();
    if (!chunk) return;
    chunk->OnRecreateResources(renderer, resourceKind);
    // After a rebuild of resources, the next two Update calls are skipped.
    m_nSkipCounter = 2;
}

void CGMovie::OnFreeResources(CGERenderer* renderer, int32_t resourceKind) {
    if (CGMovieChunk* chunk = CurrentChunk()) chunk->OnFreeResources(renderer, resourceKind);
}

void CGMovie::SetContentAlpha(float alpha) {
    // Alpha and colour go to every chunk, not only the current one.
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        m_arrChunks.GetAt(i)->SetContentAlpha(alpha);
}

void CGMovie::SetContentColor(uint32_t argb) {
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        m_arrChunks.GetAt(i)->SetContentColor(argb);
}

// ---- Drawing ----

bool CGMovie::Render(CGERenderer* renderer) {
    CGMovieChunk* chunk = CurrentChunk();
    if (!chunk) return false;
    // The chunk draws even when the renderer is null. The frame outlines need both a renderer and
    // a viewport, and true is returned without them.
    chunk->Render(renderer);
    CGMovieViewport* viewport = chunk->PeekViewport();
    if (!renderer || !viewport) return true;
    const CGMovieViewportView view = viewport->GetView();
    CGMatrix camera;
    BuildMovieViewportMatrix(camera, view);
    CGRect frame;
    GetMovieViewportRect(frame, view);
    CGRect visible = viewport->m_rcVisibleFrame;
    const float frameWidth = visible.right - visible.left;
    if (frameWidth != 0.0f) {
        // The visible frame is scaled to view units. For example, a view width of 1366 and a frame
        // width of 683 give k = 2, so a left edge of -341.5 becomes -683. A zero-width frame is
        // left unscaled.
        const float k = view.m_fWidth / frameWidth;
        visible.left *= k;
        visible.top *= k;
        visible.right *= k;
        visible.bottom *= k;
    }
    // Depth testing stays off for the rest of this scope, so the outlines are drawn over the
    // chunk.
    const CGDepthTestOff depthTestOff(renderer);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(camera);
    renderer->DrawRectFrame2(frame, 0xFFFFFFFF, 0xFF000000);
    renderer->DrawRectFrame2(visible, 0xFFFFFFFF, 0xFF000000);
    renderer->PopWorldMatrix();
    return true;
}

bool CGMovie::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    CGMovieChunk* chunk = CurrentChunk();
    if (!renderer || !chunk) return false;
    CGMovieViewport* viewport = chunk->PeekViewport();
    // Without a viewport, this falls back to Render and reports true.
    if (!viewport) {
        Render(renderer);
        return true;
    }
    const TRefPtr<CGMovieChunk> hold(chunk);

    CGRect rect = target;
    // In full screen, the renderer's client area is used instead of the target's left, top, right
    // and bottom. The target's z is kept.
    if (m_blFullScreen) {
        CGERDisplaySettings settings;
        renderer->GetDisplaySettings(&settings);
        rect = {0.0f, 0.0f, static_cast<float>(settings.m_nClientWidth),
                static_cast<float>(settings.m_nClientHeight), target.z};
    }
    CGVec2 topLeft;
    CGVec2 bottomRight;
    renderer->MapToDevice(topLeft, CGVec2{rect.left, rect.top});
    renderer->MapToDevice(bottomRight, CGVec2{rect.right, rect.bottom});
    // A rectangle of no area, or one that does not map to whole numbers, draws nothing. One that
    // leaves the back buffer is fitted into it with its aspect kept: the device would refuse it.
    D3DVIEWPORT9 device;
    if (!FitViewportToBackBuffer(device, topLeft, bottomRight, GetBackBufferSize(renderer->PeekDevice())))
        return false;

    const CGMovieViewportView view = viewport->GetView();
    CGMatrix camera;
    BuildMovieViewportMatrix(camera, view);
    // The inverse camera is applied before the current world matrix, which puts content in
    // viewport coordinates.
    CGMatrix inverse = camera;
    inverse.Invert();
    const float w = view.m_fWidth;
    // For example, a width of 1366 and an aspect ratio of 16/9 give a height of 768.
    const float h = w / view.m_fAspectRatio;

    renderer->PushWorldMatrix();
    renderer->PushProjectionMatrix();
    renderer->PushViewMatrix();
    renderer->SetViewMatrix(kIdentityMatrix);
    CGMatrix world;
    inverse.MultiplyTo(world, renderer->GetWorldMatrix());
    renderer->SetWorldMatrix(world);
    CGMatrix projection;
    projection.SetOrthoOffCenter(-w / 2, -h / 2, w / 2, h / 2, -1000.0f, 1000.0f);
    renderer->SetProjectionMatrix(projection);

    // The previous device viewport is restored only when the new one was accepted.
    const D3DVIEWPORT9 saved = renderer->ReadViewport();
    const bool placed = renderer->SetViewport(device);
    if (placed) {
        chunk->RenderInRect(renderer, target);
        renderer->SetViewport(saved);
    } else {
        WriteLog(u"CGMovie::RenderInRect() ->> the device refused the viewport {%d, %d, %d, %d}",
                 static_cast<int32_t>(device.X), static_cast<int32_t>(device.Y),
                 static_cast<int32_t>(device.Width), static_cast<int32_t>(device.Height));
    }

    // The matrices are popped in the reverse order of their pushes, on both paths.
    renderer->PopViewMatrix();
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    // The result reports whether the device accepted the fitted viewport.
    return placed;
}

// ---- Records ----

bool CGMovie::Save(CGFile& file) {
    {
        // The writer's scope ends before the chunks write their own records to the same file.
        CGRecordWriter w(file, u"CGMovie::Save");
        w.WriteInt32(kMovieRecordVersion);
        w.WriteString(m_strFilename);
        w.WriteUInt32(m_dwSndFlags);
        w.WriteUInt32(m_dwSndType);
        w.WriteUInt32(m_arrChunks.GetCount());
        if (!w.Ok()) return false;
    }
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        if (!m_arrChunks.GetAt(i)->Save(file)) return false;
    return true;
}

// The file must already be open. The services are stored before the body is read, and the other
// host keeps whatever it held before.
bool CGMovie::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGResourceHost* guiManager,
                   LoadProgressCallback progress, void* progressData, const char16_t* tableName) {
    if (!file.IsOpen()) return false;
    SetGUIManager(guiManager);
    SetRenderer(renderer);
    SetSoundManager(sound);
    return LoadBody(file, progress, progressData, tableName);
}

bool CGMovie::LoadWithResourceHost(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                   CGResourceHost* host, LoadProgressCallback progress, void* progressData,
                                   const char16_t* tableName) {
    if (!file.IsOpen()) return false;
    SetResourceHost(host);
    SetRenderer(renderer);
    SetSoundManager(sound);
    return LoadBody(file, progress, progressData, tableName);
}

bool CGMovie::LoadBody(CGFile& file, LoadProgressCallback progress, void* progressData,
                       const char16_t* tableName) {
    const TRefPtr<CGMovie> self(this);
    if (m_pRenderer) m_pRenderer->EnterDataFolder();
    // A localisation table is made even when tableName is null.
    LoadLocTable(tableName, false);
    CGRecordReader r(file, u"CGMovie::Load");
    r.ReadInt32(); // version, not checked
    r.ReadString(m_strFilename);
    m_dwSndFlags = r.ReadUInt32();
    m_dwSndType = r.ReadUInt32();
    if (!r.Ok()) return false;
    // A progress callback that returns -1 stops the load with false.
    if (ReportLoadProgress(file, progress, progressData) == -1) return false;
    // The soundtrack is built from the name, flags and type just read.
    CreateSoundtrack();
    const int32_t count = ReadMovieCount(r, kMinChunkBytes);
    // LoadBody does not clear the movie, so the chunks read here are added after any chunks
    // already present.
    if (!r.Ok() || !m_arrChunks.Reserve(m_arrChunks.GetCount() + static_cast<uint32_t>(count))) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (ReportLoadProgress(file, progress, progressData) == -1) return false;
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        chunk->SetMovie(this);
        // A chunk that fails is cleared and the load stops. The chunks read before it stay in the
        // list.
        if (!chunk->Load(file, m_pRenderer, m_pSndManager, this, progress, progressData)) {
            WriteLog(u"CGMovie::Load: chunk %d of %d could not be read\n", i, count);
            chunk->Clear();
            return false;
        }
        m_arrChunks.AppendRef(chunk.Get());
    }
    if (ReportLoadProgress(file, progress, progressData) == -1) return false;
    // Chunk 0 becomes current and the fade-out is armed for playback.
    SetCurrentChunk(0);
    m_blFadeOutArmed = true;
    m_nSkipCounter = 2;
    return true;
}

CGMovie* LoadMovieFile(const char16_t* fileName, CGERenderer* renderer, CGSndManager* sound,
                       CGResourceHost* guiManager, LoadProgressCallback progress, void* progressData) {
    if (!fileName) return nullptr;
    CGDiskFile file(0);
    // When the file name does not open, the shipped name for it is tried next.
    if (!file.Open(fileName, GENERIC_READ, true)) {
        const char16_t* shipped = GetShippedFileName(fileName);
        if (!shipped || !file.Open(shipped, GENERIC_READ, true)) return nullptr;
    }
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    const bool loaded = movie->Load(file, renderer, sound, guiManager, progress, progressData, nullptr);
    file.Close();
    // Detach hands the reference to the caller. On failure, the movie is cleared and then released
    // with the local reference.
    if (loaded) return movie.Detach();
    WriteLog(u"LoadMovieFile: '%s' could not be read\n", fileName);
    movie->Clear();
    return nullptr;
}

void RegisterMovieClasses() {
    // The controller kinds are registered first, then the layer types.
    RegisterSimpleMovieControllerKinds();
    RegisterSplineMovieControllerKinds();
    RegisterCommandMovieControllerKind();
    RegisterContainerMovieLayerType();
    RegisterSimpleMovieLayerType();
    RegisterTextMovieLayerType();
    RegisterSubtitlesMovieLayerType();
    RegisterSoundMovieLayerType();
    RegisterEffectMovieLayerTypes();
    RegisterVideoMovieLayerType();
}

} // namespace DI20
