// The video level object.
#include "engine/objects/video_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/angle_param.h"
#include "engine/objects/frame_variable.h"
#include "engine/objects/second_stream_header.h"
#include "engine/render/img32.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <cmath>
#include <type_traits>

namespace DI20 {

namespace {

// Version 2 adds the paused flag at the end of the record. Load reads it only from this version
// on.
constexpr int32_t kVideoVersion = 2;
// LoadState ignores the version it reads; a state record always carries the paused flag.
constexpr int32_t kVideoStateVersion = 1;
// WantTU makes OnTimeUpdate run, and that is where frames are uploaded and the end is reported.
constexpr uint32_t kVideoFlags = EGLevObjFlags_WantTU | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
// The default output is a 256 by 400 rectangle centred on the position.
constexpr CGRect kDefaultOutput{-128.0f, -200.0f, 128.0f, 200.0f, 0.0f};

} // namespace

// The video manager is acquired here and released in the destructor. Each object holds one
// reference for its whole life.
CGVideoLevelObject::CGVideoLevelObject() {
    AcquireVideoManager();
    m_nCLSID = EGLevObjCLSID_Video;
    m_strID.Assign(u"video_");
    m_nFlags |= kVideoFlags;
    m_nAvailableFlags |= kVideoFlags;
}

// The clip is closed before the manager is released, because CloseVideo goes through
// GetVideoManager to destroy the clip.
CGVideoLevelObject::~CGVideoLevelObject() {
    CloseVideo();
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    ReleaseVideoManager();
}

// CleanUp switches Visible back on and drops the renderer and sound manager. Until SetServices is
// called again, OpenVideo returns false.
void CGVideoLevelObject::CleanUp() {
    m_vPos = CGVec3{};
    m_vScale = CGVec3{1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    m_rcOutput = kDefaultOutput;
    m_blVideoAlpha = false;
    m_fPlaybackSpeed = 1.0f;
    m_blLooped = true;
    m_rcFrameRGB = CGIntRect{};
    m_nFlags |= EGLevObjFlags_Visible;
    CloseVideo();
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    CGLevelObject::CleanUp();
}

// The renderer and sound manager are held through reference pointers. Load, LoadState and Clone
// all call this before opening a clip.
void CGVideoLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sound);
}

// ---- The clip ----

bool CGVideoLevelObject::HasKnownClip() const {
    // A stored pointer alone is not enough: the clip must also still be in the registry. Every
    // clip operation in this file except PlayVideo's open, the event check and the editor commands
    // goes through this test.
    return m_info.pClip && IsVideoClipRegistered(m_info.pClip);
}

void CGVideoLevelObject::CloseVideo() {
    // Textures are released first, so no texture outlives the clip that fills it.
    ReleaseTextures();
    if (HasKnownClip() && GetVideoManager()) {
        // The registry index is looked up while the clip still exists, then used to remove its
        // entry after the clip is destroyed.
        const int32_t index = FindVideoClip(m_info.pClip);
        GetVideoManager()->destroyVideoClip(m_info.pClip);
        RemoveVideoClipAt(index);
    }
    // Clearing the info nulls pClip. Clearing the end flag lets the next clip report its end.
    m_info = CGVideoClipInfo{};
    m_blEndReported = false;
}

void CGVideoLevelObject::ApplyPlaybackSettings() {
    // With no known clip, the settings stay in the fields until OpenVideo applies them.
    if (!HasKnownClip()) return;
    m_info.pClip->setAutoRestart(m_blLooped);
    m_info.pClip->setPlaybackSpeed(m_fPlaybackSpeed);
}

bool CGVideoLevelObject::CreateTextures() {
    // Texture sizes come from the opened clip's info, and the renderer is needed to create them.
    if (!m_pRenderer || !m_info.pClip) return false;
    ReleaseTextures();
    int32_t w = m_info.nWidth;
    int32_t h = m_info.nHeight;
    // A frame that packs alpha beside the colour halves the texture width; alpha packed below
    // halves the height. For example, a 512 by 256 side-by-side frame gets a 256 by 256 texture.
    if (m_blSeparateAlpha && m_blBottomAlphaPlace)
        h /= 2;
    else if (m_blSeparateAlpha)
        w /= 2;
    // UploadFrame fills the system-memory staging texture, then copies it into the default-pool
    // texture that Render draws.
    m_pStaging = TRefPtr<CGERTexture>::Adopt(
        m_pRenderer->CreateDynamicTexture(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    m_pTexture = TRefPtr<CGERTexture>::Adopt(
        m_pRenderer->CreateDynamicTexture(w, h, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    // Texture coordinates are set and the texture cleared only if it was created. The result is
    // true whenever a renderer and clip exist, so callers check the texture pointers instead.
    if (m_pTexture) {
        UpdateTexCoords();
        m_pRenderer->FillTexture(m_pTexture, 0);
    }
    return true;
}

void CGVideoLevelObject::ReleaseTextures() {
    // Zeroed coordinates sample nothing until UpdateTexCoords runs on a live texture.
    m_fUMin = m_fVMin = m_fUMax = m_fVMax = 0.0f;
    m_pStaging = nullptr;
    m_pTexture = nullptr;
}

bool CGVideoLevelObject::OpenVideo(bool createTextures) {
    // The current clip is always closed first, so a failed open leaves the object with no clip.
    CloseVideo();
    if (!m_pRenderer || !m_strVideoFile.HasText()) return false;
    m_pRenderer->EnterDataFolder();
    if (!OpenVideoClip(m_strVideoFile.GetText(), m_blVideoAlpha, m_info)) return false;
    // A newly opened clip stays paused; only PlayVideo, ResetAndPlayVideo or the Play command
    // start it.
    PauseVideoClip(m_info.pClip);
    // Clone and PrecacheResources pass false; the textures are then made by the first play or
    // resource recreation.
    if (createTextures) CreateTextures();
    // The stored loop and speed settings apply from the moment the clip opens.
    ApplyPlaybackSettings();
    return true;
}

void CGVideoLevelObject::PauseVideo() {
    if (HasKnownClip()) PauseVideoClip(m_info.pClip);
}

void CGVideoLevelObject::PlayVideo() {
    // A missing clip is opened here, and missing textures are rebuilt, for example after
    // OnFreeResources released them.
    if (!m_info.pClip) OpenVideo(true);
    if (!m_pStaging || !m_pTexture) CreateTextures();
    UpdateTexCoords();
    if (HasKnownClip()) PlayVideoClip(m_info.pClip);
}

void CGVideoLevelObject::ResetVideo() {
    if (!m_info.pClip) OpenVideo(true);
    if (!m_pStaging || !m_pTexture) CreateTextures();
    UpdateTexCoords();
    // The flag is cleared before rewinding, so a clip that does not loop can report its end again.
    m_blEndReported = false;
    if (HasKnownClip()) RestartVideoClip(m_info.pClip); // stops (pause and rewind), then restarts
}

void CGVideoLevelObject::StopVideo() {
    // Stopping also re-arms the end report for the next run.
    m_blEndReported = false;
    if (HasKnownClip()) StopVideoClip(m_info.pClip);
}

void CGVideoLevelObject::ResetAndPlayVideo() {
    // ResetVideo restarts the clip; playing it afterwards makes sure it runs.
    ResetVideo();
    if (HasKnownClip()) PlayVideoClip(m_info.pClip);
}

void CGVideoLevelObject::PlayAndShow() {
    PlayVideo();
    // The video becomes visible only after PlayVideo, so OnTimeUpdate uploads frames from the
    // running clip.
    ChangeFlags(EGLevObjFlags_Visible, 0);
}

void CGVideoLevelObject::HideVideo() {
    // Hiding pauses rather than stops, so playing again resumes from the same frame.
    if (HasKnownClip()) PauseVideoClip(m_info.pClip);
    ChangeFlags(0, EGLevObjFlags_Visible);
}

// The right and bottom fields of m_rcFrameRGB are used as width and height. For example, the
// rectangle 0,0,320,240 on a 512 by 256 texture gives U 0 to 0.625 and V 0 to 0.9375.
bool CGVideoLevelObject::UpdateTexCoords() {
    D3DSURFACE_DESC desc{};
    // With no texture or a zero size, false is returned and the previous coordinates are kept.
    if (!m_pTexture || !m_pTexture->GetLevelDesc(&desc) || desc.Width == 0 || desc.Height == 0) return false;
    const float w = static_cast<float>(desc.Width);
    const float h = static_cast<float>(desc.Height);
    m_fUMin = static_cast<float>(m_rcFrameRGB.left) / w;
    m_fVMin = static_cast<float>(m_rcFrameRGB.top) / h;
    m_fUMax = static_cast<float>(m_rcFrameRGB.left + m_rcFrameRGB.right) / w;
    m_fVMax = static_cast<float>(m_rcFrameRGB.top + m_rcFrameRGB.bottom) / h;
    return true;
}

// ---- Events and time ----

bool CGVideoLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    // Only animation events are handled here; every other event goes to the base class.
    if (event->GetEventID() != EGLEID_AnimationEvent) return CGLevelObject::HandleEvent(event);
    // Without an opened clip every animation command is refused, so a Play event never opens the
    // file itself.
    if (!m_info.pClip) return false;
    switch (static_cast<CGAnimationEvent*>(event)->m_nCmdID) {
        case GAnim_Cmd_Play:
            PlayVideo();
            break;
        case GAnim_Cmd_Stop:
            StopVideo();
            break;
        case GAnim_Cmd_Pause:
            PauseVideo();
            break;
        case GAnim_Cmd_Reset:
            ResetVideo();
            break;
        case GAnim_Cmd_ResetAndPlay:
            ResetAndPlayVideo();
            break;
        case GAnim_Cmd_PlayAndSetVisible:
            PlayAndShow();
            break;
        case GAnim_Cmd_StopAndSetInvisible:
            HideVideo();
            break;
        // Unknown commands return false and are not marked processed.
        default:
            return false;
    }
    event->SetProcessed(true);
    return true;
}

void CGVideoLevelObject::UploadFrame() {
    CGVideoFrameInfo frame;
    // If no frame is ready, nothing is popped, and the next tick tries again.
    if (!GetVideoClipFrame(m_info.pClip, frame)) return;
    // The pixels are copied only when the frame has a size and a renderer exists, but the frame is
    // popped in every case.
    if (frame.pPixels && frame.nWidth > 0 && frame.nHeight > 0 && m_pRenderer) {
        // Alpha video is read as 4 bytes per pixel, otherwise 3. For example, an RGB stride of 640
        // gives a pitch of 1920 bytes.
        const int32_t bytes = m_blVideoAlpha ? 4 : 3;
        const UINT pitch = static_cast<UINT>(frame.nStride) * static_cast<UINT>(bytes);
        // For a packed frame, the renderer gets the colour rectangle and where the alpha sits, and
        // combines them into the staging texture.
        if (m_blSeparateAlpha) {
            SGERFrameWithAlpha region;
            region.pPixels = frame.pPixels;
            region.nStride = static_cast<int32_t>(pitch);
            region.nBytesPerPixel = bytes;
            region.x = m_rcFrameRGB.left;
            region.y = m_rcFrameRGB.top;
            region.nWidth = m_rcFrameRGB.right;
            region.nHeight = m_rcFrameRGB.bottom;
            region.blAlphaBelow = m_blBottomAlphaPlace;
            region.nFrameWidth = frame.nWidth;
            region.nFrameHeight = frame.nHeight;
            m_pRenderer->LoadTextureFromFrameWithAlpha(region, m_pStaging);
        } else {
            // Without separate alpha, the whole frame is copied into the staging texture.
            const CGImgRect rect{0, 0, frame.nWidth, frame.nHeight};
            m_pRenderer->LoadTextureFromMemory(m_pStaging, frame.pPixels,
                                               m_blVideoAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8, pitch, &rect,
                                               &rect);
        }
        // The staging texture is copied into the texture that Render samples.
        m_pRenderer->UpdateTexture(m_pTexture, m_pStaging);
    }
    // Popping releases this frame, so the clip can deliver the next one.
    PopVideoClipFrame(m_info.pClip);
}

void CGVideoLevelObject::ReportEnd() {
    // The end is reported only for a finished, registered clip inside a frame, and not again once
    // a non-looping clip has reported.
    if (!HasKnownClip() || !m_info.pClip->isDone() || !m_pFrame || m_blEndReported) return;
    // A looping clip may report again.
    if (!m_blLooped) m_blEndReported = true;
    CGString name;
    // The frame variable named after this object with ".OnVideoEnd" is set to true.
    BuildObjectVarName(this, u".OnVideoEnd", name);
    SetOwnFrameVariable(this, name, true);
}

int32_t CGVideoLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero result from the base class is passed on, and then neither the upload nor the end
    // report happens this tick.
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done != 0) return done;
    // A hidden video uploads no frames, but its end is still reported.
    if ((m_nFlags & EGLevObjFlags_Visible) && m_pStaging && m_pTexture && HasKnownClip()) UploadFrame();
    ReportEnd();
    return 0;
}

bool CGVideoLevelObject::GetOutputVarNames(CGStringArray& names) {
    // The base names come first, then the end variable is appended, so the variable can be chosen
    // in the rules. The result is true when any names exist.
    CGLevelObject::GetOutputVarNames(names);
    CGString name;
    BuildObjectVarName(this, u".OnVideoEnd", name);
    AppendVarName(names, name);
    return names.GetCount() > 0;
}

// ---- Drawing and place ----

void CGVideoLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

bool CGVideoLevelObject::Render(CGERenderer* renderer) {
    // With no texture nothing is drawn and false is returned, for example after OnFreeResources.
    if (!renderer || !m_pTexture) return false;
    CGMatrix world;
    BuildPosScaleAngleMatrix(world, m_vPos, m_vScale, m_fAngleZ);
    // The world matrix is pushed before the transform is multiplied in and popped after the draw,
    // so later objects keep the parent transform.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(world);
    renderer->ApplyFixedFunctionTransforms();
    const uint32_t colour = MultiplyColorAlpha(m_dwColor, GetAlpha());
    // The texture coordinates limit the draw to the colour rectangle, so the packed alpha part is
    // never shown.
    const HRESULT hr =
        renderer->DrawTexturedRect(m_pTexture, m_rcOutput, colour, m_fUMin, m_fVMin, m_fUMax, m_fVMax);
    renderer->PopWorldMatrix();
    return SUCCEEDED(hr);
}

bool CGVideoLevelObject::HitTest(float x, float y, float* depth) {
    CGMatrix world;
    BuildPosScaleAngleMatrix(world, m_vPos, m_vScale, m_fAngleZ);
    // The output rectangle is transformed by position, scale and angle, and the point is tested
    // against the resulting bounds. The depth is the position's z.
    CGRect rc = m_rcOutput;
    RectTransformBounds(rc, world);
    if (!rc.Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGVideoLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcOutput, m_vPos, world, out);
}

void CGVideoLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    // Only resources of the kind nEDXRT_Pure are rebuilt, and only when no texture exists yet and
    // a clip is open.
    if (kind != nEDXRT_Pure || m_pTexture || !m_info.pClip) return;
    // A registered clip that is paused waits for PlayVideo or ResetVideo to create its textures.
    // Any other open clip gets them now.
    if (!IsVideoClipRegistered(m_info.pClip) || !m_info.pClip->isPaused()) CreateTextures();
}

void CGVideoLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    // Render then draws nothing until OnRecreateResources or a play call makes the textures again.
    if (kind == nEDXRT_Pure) ReleaseTextures();
}

void CGVideoLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    (void)sound;
    // An open clip only needs its textures rebuilt. Otherwise the clip is opened without textures.
    if (m_info.pClip)
        OnRecreateResources(renderer, nEDXRT_Pure);
    else
        OpenVideo(false);
}

CGVideoLevelObject* CGVideoLevelObject::Clone() {
    // The clone shares the same renderer and sound manager but opens its own paused clip from the
    // same file. Its textures appear on its first play.
    auto* clone = new CGVideoLevelObject;
    clone->CopyFrom(this);
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_vPos = m_vPos;
    clone->m_vScale = m_vScale;
    clone->m_fAngleZ = m_fAngleZ;
    clone->m_rcOutput = m_rcOutput;
    clone->m_dwColor = m_dwColor;
    clone->m_blVideoAlpha = m_blVideoAlpha;
    clone->m_blLooped = m_blLooped;
    clone->m_fPlaybackSpeed = m_fPlaybackSpeed;
    clone->m_blSeparateAlpha = m_blSeparateAlpha;
    clone->m_blBottomAlphaPlace = m_blBottomAlphaPlace;
    clone->m_rcFrameRGB = m_rcFrameRGB;
    clone->m_strVideoFile.Assign(m_strVideoFile);
    clone->SetServices(m_pRenderer, m_pSndManager);
    clone->OpenVideo(false);
    return clone;
}

// ---- Records ----

void CGVideoLevelObject::WriteFields(CGRecordWriter& w) {
    // This order must match ReadFields. The paused flag is last, and Load reads it only from
    // version 2.
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteUInt32(m_dwColor);
    w.WriteBool8(m_blVideoAlpha);
    w.WriteBool8(m_blLooped);
    w.WriteFloat(m_fPlaybackSpeed);
    w.WriteBool8(m_blSeparateAlpha);
    w.WriteBool8(m_blBottomAlphaPlace);
    w.WriteRect(m_rcOutput);
    w.WriteInt32(m_rcFrameRGB.left);
    w.WriteInt32(m_rcFrameRGB.top);
    w.WriteInt32(m_rcFrameRGB.right);
    w.WriteInt32(m_rcFrameRGB.bottom);
    w.WriteString(m_strVideoFile);
    // False is stored when there is no known clip, so such a video is reopened and played on load.
    w.WriteBool8(HasKnownClip() && m_info.pClip->isPaused());
}

bool CGVideoLevelObject::ReadFields(CGRecordReader& r, bool withPaused) {
    r.ReadString(m_strID);
    // The ID is read first, and the name change is reported at once.
    NoteNameChange();
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_dwColor = r.ReadUInt32();
    m_blVideoAlpha = r.ReadBool8();
    m_blLooped = r.ReadBool8();
    m_fPlaybackSpeed = r.ReadFloat();
    m_blSeparateAlpha = r.ReadBool8();
    m_blBottomAlphaPlace = r.ReadBool8();
    m_rcOutput = r.ReadRect();
    m_rcFrameRGB.left = r.ReadInt32();
    m_rcFrameRGB.top = r.ReadInt32();
    m_rcFrameRGB.right = r.ReadInt32();
    m_rcFrameRGB.bottom = r.ReadInt32();
    r.ReadString(m_strVideoFile);
    // The result is the paused flag. A version 1 record has none and counts as paused, so its
    // video stays paused after loading.
    return withPaused ? r.ReadBool8() : true;
}

void CGVideoLevelObject::Reopen(bool createTextures, bool paused) {
    OpenVideo(createTextures);
    // OpenVideo leaves the clip paused, so only a record that was not paused starts playing.
    if (!paused) PlayVideo();
}

bool CGVideoLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGVideoLevelObject::Save");
    w.WriteInt32(kVideoVersion);
    WriteFields(w);
    return w.Ok();
}

bool CGVideoLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    // The services are set before reading, because Reopen needs the renderer.
    SetServices(renderer, sound);
    CGRecordReader r(file, u"CGVideoLevelObject::Load");
    const int32_t version = r.ReadVersion(kVideoVersion);
    const bool paused = ReadFields(r, version >= 2);
    if (!r.Ok()) return false;
    // A nonzero flag creates the textures immediately; otherwise they are made on play or
    // recreation.
    Reopen(flag != 0, paused);
    return true;
}

bool CGVideoLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGVideoLevelObject::SaveState");
    w.WriteInt32(kVideoStateVersion);
    WriteFields(w);
    WriteSecondHeader(w, second, u"CGVideoLevelObject::SaveState", {kVideoStateVersion});
    return w.Ok();
}

bool CGVideoLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                   int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    SetServices(renderer, sound);
    CGRecordReader r(*main, u"CGVideoLevelObject::LoadState");
    r.ReadInt32(); // version
    const bool paused = ReadFields(r, true);
    // This is checked before the header is skipped. Without an open second stream the fields are
    // still read, but the clip is left as it was.
    const bool withSecond = second && second->IsOpen();
    SkipSecondHeader(r, second, u"CGVideoLevelObject::LoadState", 1);
    if (!r.Ok()) return false;
    if (withSecond) Reopen(flag != 0, paused);
    return true;
}

// ---- Properties ----

namespace {

using CGVideo = CGVideoLevelObject;

// Stores the member, then reopens the video with textures.
template <auto M, class P>
bool StoreAndReopen(CEditParams* self, const void* value) {
    // String members are assigned by Assign; all other members are copied directly.
    auto* video = static_cast<CGVideo*>(self);
    if constexpr (std::is_same_v<P, CGString>)
        (video->*M).Assign(*static_cast<const CGString*>(value));
    else
        video->*M = *static_cast<const P*>(value);
    // Reopening makes new textures sized for the new settings, and leaves the clip paused.
    video->OpenVideo(true);
    return true;
}

} // namespace

const CGParamTable* CGVideoLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGVideoLevelObject::s_paramRows[] = {
    ParamSection(u"Video Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGVideo::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGVideo::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"Rotation Angle Z")
        .Get(&GetDegreesParam<&CGVideoLevelObject::m_fAngleZ>)
        .Set(&SetDegreesParam<&CGVideoLevelObject::m_fAngleZ>),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGVideo::m_dwColor>(),
    ParamRow(u"m_blSeparateAlpha", EPT_BOOL, u"Separate Alpha")
        .Member<&CGVideo::m_blSeparateAlpha>()
        .Set(&StoreAndReopen<&CGVideo::m_blSeparateAlpha, bool>),
    ParamRow(u"m_blBottomAlphaPlace", EPT_BOOL, u"Bottom Alpha Place")
        .Member<&CGVideo::m_blBottomAlphaPlace>()
        .Set(&StoreAndReopen<&CGVideo::m_blBottomAlphaPlace, bool>),
    ParamRow(u"m_rcFrameRGB", EPT_INT_RECT, u"Frame RGB Rect")
        .Member<&CGVideo::m_rcFrameRGB>()
        .Set(&StoreAndReopen<&CGVideo::m_rcFrameRGB, CGIntRect>),
    ParamRow(u"m_blVideoAlpha", EPT_BOOL, u"Video Alpha")
        .Member<&CGVideo::m_blVideoAlpha>()
        .Set(&StoreAndReopen<&CGVideo::m_blVideoAlpha, bool>),
    ParamRow(u"m_blLooped", EPT_BOOL, u"Loop")
        .Member<&CGVideo::m_blLooped>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // The loop setting reaches a known clip directly, without reopening.
            static_cast<CGVideo*>(self)->m_blLooped = *static_cast<const bool*>(value);
            static_cast<CGVideo*>(self)->ApplyPlaybackSettings();
            return true;
        }),
    ParamRow(u"m_fPlaybackSpeed", EPT_FLOAT, u"Playback Speed")
        .Member<&CGVideo::m_fPlaybackSpeed>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Negative speeds are made positive; for example, -2 becomes 2.
            static_cast<CGVideo*>(self)->m_fPlaybackSpeed = std::fabs(*static_cast<const float*>(value));
            static_cast<CGVideo*>(self)->ApplyPlaybackSettings();
            return true;
        }),
    ParamRow(u"m_rcOutput", EPT_RECT, u"Output Rect").Member<&CGVideo::m_rcOutput>(),
    ParamRow(u"m_strVideoFile", EPT_FILE_NAME, u"Video File")
        .Member<&CGVideo::m_strVideoFile>()
        .Set(&StoreAndReopen<&CGVideo::m_strVideoFile, CGString>),
    ParamRow(u"m_strVideoFile_size", EPT_STRING, u"Video size [Read Only]")
        .Get([](CEditParams* self, void* out) {
            const CGVideoClipInfo& info = static_cast<CGVideo*>(self)->GetClipInfo();
            auto* text = static_cast<CGString*>(out);
            text->Empty();
            // For example, a 640 by 480 clip shows "640 x 480;   {320 x 240}", the second pair
            // being half of each side.
            text->AppendInt(info.nWidth);
            text->Append(u" x ");
            text->AppendInt(info.nHeight);
            text->Append(u";   {");
            text->AppendInt(info.nWidth / 2);
            text->Append(u" x ");
            text->AppendInt(info.nHeight / 2);
            text->Append(u"}");
        }),
    ParamRow(u"m_nFramesCount", EPT_INT, u"Frames Count [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<int32_t*>(out) = static_cast<CGVideo*>(self)->GetClipInfo().nFrameCount;
    }),
    ParamRow(u"m_fDuration", EPT_FLOAT, u"Duration [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<float*>(out) = static_cast<CGVideo*>(self)->GetClipInfo().fDuration;
    }),
    ParamRow(u"m_nFPS", EPT_INT, u"FPS [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<int32_t*>(out) = static_cast<CGVideo*>(self)->GetClipInfo().nFrameRate;
    }),
    ParamRow(u"cmpPlay", EPT_COMMAND, u"Play").Set([](CEditParams* self, const void*) -> bool {
        // Unlike PlayVideo, this neither opens a clip nor checks that the clip is registered; it
        // only prepares the textures and coordinates.
        auto* video = static_cast<CGVideo*>(self);
        if (!video->PeekStagingTexture() || !video->PeekTexture()) video->CreateTextures();
        video->UpdateTexCoords();
        PlayVideoClip(video->PeekClip());
        return true;
    }),
    ParamRow(u"cmpPause", EPT_COMMAND, u"Pause").Set([](CEditParams* self, const void*) -> bool {
        PauseVideoClip(static_cast<CGVideo*>(self)->PeekClip());
        return true;
    }),
    ParamSectionEnd(u"__Video Object"),
};
// The table is chained to the base level object's table, so the common properties are listed after
// these rows.
constinit const CGParamTable CGVideoLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
