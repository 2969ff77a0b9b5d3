/*
 * On entering, CreateResources releases any clip, opens the file, starts it and makes the staging
 * and display textures. Each Update then pulls one ready frame through CopyFrame and hands it
 * back. Resource events drop and rebuild only the default-pool display texture, while the clip and
 * staging texture persist. Every touch of the clip goes through LiveClip, so a clip the registry
 * has forgotten is never used. Drawing stretches the used part of the display texture (0..m_fUMax,
 * 0..m_fVMax) over m_rcOutput.
 */
#include "engine/movie/video_movie_layer.h"

#include "engine/core/record_io.h"
#include "engine/movie/movie_command_controller.h"
#include "engine/render/img32.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {

// One name links the enum row, IsControllableParam and the commands in SetParam.
constexpr const char16_t* kCmdInput = u"cmdCtrlInput";

// The read-only rows read the clip info, which ReleaseVideo resets to its default-constructed
// value.
const CGVideoClipInfo& InfoOf(CEditParams* self) {
    return static_cast<CGVideoMovieLayer*>(self)->GetClipInfo();
}

} // namespace

constinit const CGParamRow CGVideoMovieLayer::s_paramRows[] = {
    ParamSection(u"Video Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    leaf_rows::kAlpha,
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGVideoMovieLayer::m_dwColor>(),
    ParamRow(u"m_rcOutput", EPT_RECT, u"Output Rect").Member<&CGVideoMovieLayer::m_rcOutput>(),
    ParamRow(u"m_strVideoFile", EPT_FILE_NAME, u"Video File").Member<&CGVideoMovieLayer::m_strVideoFile>(),
    ParamRow(u"m_strVideoFile_size", EPT_STRING, u"Video size [Read Only]")
        .Get([](CEditParams* self, void* out) {
            auto* text = static_cast<CGString*>(out);
            // Built as width, " x ", height, e.g. "640 x 360".
            text->Assign(u"");
            text->AppendInt(InfoOf(self).nWidth);
            text->Append(u" x ");
            text->AppendInt(InfoOf(self).nHeight);
        }),
    ParamRow(u"m_nFramesCount", EPT_INT, u"Frames Count [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<int32_t*>(out) = InfoOf(self).nFrameCount;
    }),
    ParamRow(u"m_fDuration", EPT_FLOAT, u"Duration [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<float*>(out) = InfoOf(self).fDuration;
    }),
    ParamRow(u"m_nFPS", EPT_INT, u"FPS [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<int32_t*>(out) = InfoOf(self).nFrameRate;
    }),
    ParamRow(kCmdInput, EPT_ENUM, u"Ctrl command")
        .Member<&CGVideoMovieLayer::m_nCmdCtrlInput>()
        .Enum(kMovieMediaCommandNames, kMovieMediaCommandValues),
    ParamSectionEnd(u"__Video Movie Layer"),
};
constinit const CGParamTable CGVideoMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGVideoMovieLayer::CGVideoMovieLayer() : CGLeafMovieLayer(MLT_VIDEO) {
    AcquireVideoManager();
}

CGVideoMovieLayer::~CGVideoMovieLayer() {
    // The clip is destroyed while this layer still holds its manager reference, and only then
    // released.
    ReleaseVideo();
    ReleaseVideoManager();
}

TheoraVideoClip* CGVideoMovieLayer::LiveClip() const {
    return m_ClipInfo.pClip && IsVideoClipRegistered(m_ClipInfo.pClip) ? m_ClipInfo.pClip : nullptr;
}

void CGVideoMovieLayer::ReleaseVideo() {
    m_fUMax = 0.0f;
    m_fVMax = 0.0f;
    m_pSysTexture = nullptr;
    m_pTexture = nullptr;
    TheoraVideoManager* manager = GetVideoManager();
    if (TheoraVideoClip* clip = LiveClip(); clip && manager) {
        // The list index is found while the clip still exists; the clip is destroyed first and
        // then its entry removed.
        const int32_t index = FindVideoClip(clip);
        manager->destroyVideoClip(clip);
        RemoveVideoClipAt(index);
    }
    // After this, LiveClip returns null until a clip is opened again.
    m_ClipInfo = CGVideoClipInfo{};
}

void CGVideoMovieLayer::MakeDisplayTexture(CGERenderer* renderer) {
    // A default-pool texture; OnFreeResources and OnRecreateResources drop and rebuild it.
    m_pTexture = TRefPtr<CGERTexture>::Adopt(renderer->CreateDynamicTexture(
        m_ClipInfo.nWidth, m_ClipInfo.nHeight, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    if (!m_pTexture) return;
    D3DSURFACE_DESC desc = {};
    // The surface may be larger than the video: 640x360 in a 1024x512 surface gives u 0.625 and v
    // 0.703125. If the description fails, u and v keep their previous values.
    if (m_pTexture->GetLevelDesc(&desc) && desc.Width > 0 && desc.Height > 0) {
        m_fUMax = static_cast<float>(m_ClipInfo.nWidth) / static_cast<float>(desc.Width);
        m_fVMax = static_cast<float>(m_ClipInfo.nHeight) / static_cast<float>(desc.Height);
    }
    // Filled with 0 so nothing from an earlier frame shows before the first copy.
    renderer->FillTexture(m_pTexture, 0);
}

bool CGVideoMovieLayer::CreateResources(CGERenderer* renderer) {
    // Always released first, so an empty name or failed open leaves the layer without a clip.
    ReleaseVideo();
    if (!renderer) return false;
    renderer->EnterDataFolder();
    if (!m_strVideoFile.HasText()) return false;
    if (!OpenVideoClip(m_strVideoFile.GetText(), false, m_ClipInfo) || !m_ClipInfo.pClip) return false;
    // A new clip runs from its start.
    PlayVideoClip(m_ClipInfo.pClip);
    // The staging texture's creation is not checked; CopyFrame refuses to copy while it is
    // missing.
    m_pSysTexture = TRefPtr<CGERTexture>::Adopt(renderer->CreateDynamicTexture(
        m_ClipInfo.nWidth, m_ClipInfo.nHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM));
    MakeDisplayTexture(renderer);
    return true;
}

bool CGVideoMovieLayer::ReopenVideo() {
    // GetRenderer's reference is adopted and released when this scope ends.
    const TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(GetRenderer());
    return renderer && CreateResources(renderer.Get());
}

void CGVideoMovieLayer::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The display texture is rebuilt only if it is missing, so an existing one is never replaced.
    if (kind != nEDXRT_Pure || m_pTexture || !renderer || !LiveClip()) return;
    MakeDisplayTexture(renderer);
}

void CGVideoMovieLayer::OnFreeResources(CGERenderer*, int32_t kind) {
    if (kind == nEDXRT_Pure) m_pTexture = nullptr;
}

// dt is ignored; the clip decides which frame is ready.
void CGVideoMovieLayer::Update(float) {
    TheoraVideoClip* clip = LiveClip();
    if (!m_pSysTexture || !m_pTexture || !clip) return;
    CGVideoFrameInfo frame;
    if (!GetVideoClipFrame(clip, frame)) return;
    const TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(GetRenderer());
    CopyFrame(renderer.Get(), frame);
    // The frame is handed back even when the copy was refused.
    PopVideoClipFrame(clip);
}

bool CGVideoMovieLayer::CopyFrame(CGERenderer* renderer, const CGVideoFrameInfo& frame) {
    if (!renderer || !m_pSysTexture || !m_pTexture) return false;
    D3DSURFACE_DESC sys = {}, shown = {};
    // A frame that does not fit both textures (or has no pixels) is not copied.
    const bool fits =
        frame.pPixels && frame.nWidth > 0 && frame.nHeight > 0 && frame.nStride >= frame.nWidth &&
        m_pSysTexture->GetLevelDesc(&sys) && m_pTexture->GetLevelDesc(&shown) &&
        static_cast<UINT>(frame.nWidth) <= sys.Width && static_cast<UINT>(frame.nHeight) <= sys.Height &&
        static_cast<UINT>(frame.nWidth) <= shown.Width && static_cast<UINT>(frame.nHeight) <= shown.Height;
    if (!fits) return false;
    const CGImgRect rect{0, 0, frame.nWidth, frame.nHeight};
    return renderer->LoadTextureFromMemory(m_pSysTexture, frame.pPixels, D3DFMT_R8G8B8,
                                           static_cast<UINT>(frame.nStride) * 3u, &rect, &rect) &&
           renderer->UpdateTexture(m_pTexture, m_pSysTexture);
}

bool CGVideoMovieLayer::CanDraw(CGERenderer* renderer) {
    // Without the display texture (no clip) nothing is drawn, not even the bare rectangle.
    return renderer && m_pTexture && m_nVisible != 0 && GetAlpha() >= kMinDrawnAlpha;
}

bool CGVideoMovieLayer::DrawOutput(CGERenderer* renderer) {
    renderer->ApplyFixedFunctionTransforms();
    return SUCCEEDED(renderer->DrawTexturedRect(
        m_pTexture, m_rcOutput, MultiplyColorAlpha(m_dwColor, m_fAlpha), 0.0f, 0.0f, m_fUMax, m_fVMax));
}

bool CGVideoMovieLayer::Render(CGERenderer* renderer) {
    if (!CanDraw(renderer)) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(local);
    const bool drawn = DrawOutput(renderer);
    renderer->PopWorldMatrix();
    return drawn;
}

bool CGVideoMovieLayer::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    if (!CanDraw(renderer)) return false;
    CGRect bounds;
    // The target rectangle is fitted to the bounds under the parent transform, not to m_rcOutput
    // directly.
    GetBoundingRect(bounds);
    PushLocalWorldInRect(renderer, bounds, target);
    const bool drawn = DrawOutput(renderer);
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    return drawn;
}

bool CGVideoMovieLayer::GetBoundingRect(CGRect& out) {
    CGMatrix full;
    // m_rcOutput is carried through the parent transform; HitTest relies on this.
    GetParentTransform(full);
    out = m_rcOutput;
    RectTransformBounds(out, full);
    return true;
}

bool CGVideoMovieLayer::HitTest(float x, float y, float&) {
    CGRect r;
    GetBoundingRect(r);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool CGVideoMovieLayer::IsControllableParam(const char16_t* name) {
    return ParamNamesEqual(name, kCmdInput) || CGLeafMovieLayer::IsControllableParam(name);
}

bool CGVideoMovieLayer::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (ParamNamesEqual(name, u"m_strVideoFile")) {
        if (value.m_nType != EPT_FILE_NAME) return false;
        m_strVideoFile.Assign(value.m_strValue);
        // Returns true even when the reopen fails.
        ReopenVideo();
        return true;
    }
    if (!ParamNamesEqual(name, kCmdInput)) return CGLeafMovieLayer::SetParam(name, value);
    if (value.m_nType == EPT_FLOAT) {
        // A seek leaves m_nCmdCtrlInput unchanged.
        if (TheoraVideoClip* clip = LiveClip()) clip->seek(value.m_fValue);
        return true;
    }
    if (value.m_nType != EPT_INT && value.m_nType != EPT_ENUM) return false;
    // The command is stored before it runs, so it sticks even when there is no clip.
    m_nCmdCtrlInput = value.m_nValue;
    return RunCommand(value.m_nValue);
}

bool CGVideoMovieLayer::RunCommand(int32_t command) {
    TheoraVideoClip* clip = LiveClip();
    if (!clip) return false;
    switch (command) {
        case MMC_PLAY:
            PlayVideoClip(clip);
            break;
        case MMC_STOP:
            StopVideoClip(clip);
            break;
        case MMC_PAUSE:
            PauseVideoClip(clip);
            break;
        case MMC_RESET:
            // The restart leaves the clip paused at its start; a reset clip runs.
            RestartVideoClip(clip);
            PlayVideoClip(clip);
            break;
        // Unknown commands do nothing and still report true when a clip is live.
        default:
            break;
    }
    return true;
}

void CGVideoMovieLayer::Clear() {
    const TRefPtr<CGMovieLayer> self(this);
    ReleaseVideo();
    CGLeafMovieLayer::Clear();
}

CGMovieLayer* CGVideoMovieLayer::Clone() {
    auto* copy = new CGVideoMovieLayer();
    CopyCloneInto(*copy);
    copy->m_nCmdCtrlInput = m_nCmdCtrlInput;
    copy->m_dwColor = m_dwColor;
    copy->m_strVideoFile.Assign(m_strVideoFile);
    copy->m_rcOutput = m_rcOutput;
    // The copy becomes a separate manager user with its own clip of the same file.
    copy->ReopenVideo();
    return copy;
}

bool CGVideoMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    CGRecordWriter w(file, u"CGVideoMovieLayer::Save");
    w.WriteInt32(1);
    WriteLeafValues(w);
    w.WriteRect(m_rcOutput);
    w.WriteString(m_strVideoFile);
    return w.Ok();
}

bool CGVideoMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    {
        CGRecordReader r(file, u"CGVideoMovieLayer::Load");
        // The leaf values are read straight into the layer; the output rect and name go through
        // locals, so a failed read leaves those two unchanged.
        r.ReadInt32(); // version, not checked
        ReadLeafValues(r);
        const CGRect output = r.ReadRect();
        CGString name;
        r.ReadString(name);
        if (!r.Ok()) return false;
        m_rcOutput = output;
        m_strVideoFile.Assign(name);
    }
    // The open's result is ignored: a missing or broken file still loads, just without a clip.
    CreateResources(renderer);
    return true;
}

void RegisterVideoMovieLayerType() {
    RegisterMovieLayerType(
        MLT_VIDEO, []() -> CGMovieLayer* { return new CGVideoMovieLayer(); }, u"Video_Movie_Layer");
}

} // namespace DI20
