/*
 * Plays a movie inside a rectangle of a GUI window. LoadMovie fetches the movie through the GUI
 * manager's renderer and sound manager and starts it. Update and SkipChunk advance the movie, and
 * both route its end through OnMovieEnd, which posts the end message once per end and restarts the
 * movie when looping. m_rcDrawn must follow each change of m_rcArea, so SetArea, ApplyAlignment
 * and Load all reset it. Render maps m_rcDrawn to screen coordinates for the movie. Save writes
 * the version 2 block after the base control's block, and Load reads it and then loads the file.
 */
#include "engine/gui/gui_movie_ctrl.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/movie/movie.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

constexpr int32_t kMovieBlockVersion = 2;
constexpr int32_t kMovieClassID = 14;
// The flag names and values are paired by index for the editor's flags row, so both arrays must
// keep the same length and order.
constexpr const char16_t* kMovieFlagNames[] = {u"Loop", u"KeepAspect"};
constexpr uint32_t kMovieFlagValues[] = {GUI_MOVIE_LOOP, GUI_MOVIE_KEEP_ASPECT};

} // namespace

constinit const CGParamRow CGUIMovie3::s_paramRows[] = {
    ParamSection(u"Movie properties"),
    ParamRow(u"m_strFilename", EPT_STRING, u"Filename").Member<&CGUIMovie3::m_strFilename>(),
    ParamRow(u"m_rcArea", EPT_RECT, u"Movie rect")
        .Member<&CGUIMovie3::m_rcArea>()
        .Set([](CEditParams* self, const void* value) {
            // Editor writes go through SetArea so that the drawn rectangle follows. A plain member
            // write would leave m_rcDrawn stale until the next alignment.
            static_cast<CGUIMovie3*>(self)->SetArea(*static_cast<const CGRect*>(value));
            return true;
        }),
    ParamRow(u"m_dwMovieFlags", EPT_FLAGS, u"Movie flags")
        .Member<&CGUIMovie3::m_dwMovieFlags>()
        .Flags(kMovieFlagNames, kMovieFlagValues),
    ParamRow(u"m_fAspect", EPT_FLOAT, u"Aspect").Member<&CGUIMovie3::m_fAspect>(),
    ParamSectionEnd(u"__Movie properties"),
};
constinit const CGParamTable CGUIMovie3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIMovie3::CGUIMovie3() {
    // The same class id is what CopyFrom passes to CopyGUIBaseFrom, so only movie controls are
    // copied from.
    m_nCLSID = kMovieClassID;
    m_strID.Assign(u"movie_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
}

CGUIMovie3::~CGUIMovie3() {
    // The qualified call binds statically to this class's Clear. That Clear drops the movie and
    // then clears the base control.
    CGUIMovie3::Clear();
}

void CGUIMovie3::Clear() {
    // The held movie is told to Clear before its reference is released.
    if (m_pMovie) m_pMovie->Clear();
    m_pMovie = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIMovie3::Clone() {
    return CloneGUIControl(this);
}

void CGUIMovie3::CopyFrom(const CGUIControl3* other) {
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, kMovieClassID);
    if (!b) return;
    m_strFilename.Assign(b->m_strFilename);
    m_dwMovieFlags = b->m_dwMovieFlags;
    m_rcArea = b->m_rcArea;
    m_rcDrawn = b->m_rcDrawn;
    m_fAspect = b->m_fAspect;
    m_blEndReported = b->m_blEndReported;
    // The movie object is shared with the source rather than loaded again, so both controls drive
    // the same playback.
    m_pMovie.Reset(b->m_pMovie);
}

void CGUIMovie3::SetArea(const CGRect& area) {
    m_rcArea = area;
    m_rcDrawn = area;
}

// ---- The movie ----

bool CGUIMovie3::LoadMovie(const char16_t* name, LoadProgressCallback progress, void* progressData) {
    if (!name) return false;
    // GetManager's result is adopted: the returned reference is released by TRefPtr when the
    // method returns.
    const TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager) return false;
    CGERenderer* renderer = manager->PeekRenderer();
    if (!renderer) return false;
    // Keeps this control referenced until the load returns, even if something called during the
    // load drops the other references.
    const TRefPtr<CGUIMovie3> keep(this);
    renderer->EnterDataFolder();
    // The old movie is dropped before loading. A failed load therefore leaves no movie held, while
    // the earlier early returns keep the old one.
    if (m_pMovie) m_pMovie->Clear();
    m_pMovie = nullptr;
    m_pMovie = TRefPtr<CGMovie>::Adopt(
        LoadMovieFile(name, renderer, manager->PeekSoundManager(), manager.Get(), progress, progressData));
    if (!m_pMovie) return false;
    // A freshly loaded movie has not reported an end yet. Clearing the flag lets its first end
    // post the message.
    m_blEndReported = false;
    m_pMovie->Play();
    return true;
}

void CGUIMovie3::ResetMovieViewport() {
    if (m_pMovie) m_pMovie->ResetViewportSize();
}

void CGUIMovie3::OnMovieEnd() {
    const TRefPtr<CGUIMovie3> keep(this);
    // m_blEndReported makes the message go out once per end. Later calls made while the movie
    // stays at its end (one per Update) go straight to the loop check.
    if (!m_blEndReported) {
        m_blEndReported = true;
        // If the clear count changes during PostMessage, the control was cleared while the message
        // was handled. The method then returns without touching the movie again.
        const uint32_t clears = GetClearCount();
        PostMessage(m_strID.GetText(), c_nGUIMsg3_MovieCtrlPlayEnd, 0, nullptr, 0);
        if (GetClearCount() != clears) return;
    }
    if ((m_dwMovieFlags & GUI_MOVIE_LOOP) && m_pMovie) {
        // A local reference keeps the movie alive across Stop and Play.
        const TRefPtr<CGMovie> movie(m_pMovie);
        movie->Stop();
        movie->Play();
        // Restarting re-arms the report, so the end of each loop posts the message again.
        m_blEndReported = false;
    }
}

bool CGUIMovie3::SkipChunk() {
    if (!m_pMovie) return false;
    const TRefPtr<CGMovie> movie(m_pMovie);
    // A nonzero result means another chunk followed. Zero is treated as the movie's end. The
    // method returns true either way.
    if (movie->NextChunk() != 0) return true;
    OnMovieEnd();
    return true;
}

bool CGUIMovie3::NextMarker() {
    return m_pMovie && m_pMovie->NextMarker();
}

void CGUIMovie3::Update(float seconds) {
    CGUIControl3::Update(seconds);
    if (!m_pMovie) return;
    const TRefPtr<CGMovie> movie(m_pMovie);
    // Zero from the movie's Update is treated as its end. Without Loop the end stays reported, so
    // later frames only repeat the loop check.
    if (movie->Update(seconds) == 0) OnMovieEnd();
}

// ---- Drawing and layout ----

bool CGUIMovie3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The pop at the end runs only when this push succeeded, which keeps the matrix stack
    // balanced.
    const bool pushed = renderer->PushWorldMatrix() != nullptr;
    CGMatrix local;
    GetLocalMatrix(local);
    renderer->MultiplyWorldMatrix(local);
    if (m_pMovie) {
        const TRefPtr<CGMovie> movie(m_pMovie);
        movie->SetContentAlpha(GetWorldAlpha());
        // The drawn rectangle in screen coordinates: the world matrix holds the local one after
        // every parent's, and the view places the layout on the screen (the GUI manager centres its
        // layout on a screen of another width through it).
        CGMatrix toScreen;
        // toScreen is the world matrix times the view matrix, so one transform takes the drawn
        // rectangle from control space to screen space.
        renderer->GetWorldMatrix().MultiplyTo(toScreen, renderer->GetViewMatrix());
        CGRect target = m_rcDrawn;
        RectTransformBounds(target, toScreen);
        movie->RenderInRect(renderer, target);
    }
    if (pushed) renderer->PopWorldMatrix();
    return true;
}

bool CGUIMovie3::ApplyAlignment() {
    CGRect aligned;
    // Alignment may move the area, but the area keeps its own depth z.
    if (AlignOwnRect(m_rcArea, aligned)) {
        aligned.z = m_rcArea.z;
        m_rcArea = aligned;
    }
    m_rcDrawn = m_rcArea;
    // Worked example for KeepAspect. Take an area 1366 wide and 1000 high at the default aspect.
    // Then wanted = 1366 / 1.7786459 ≈ 768, offset = (1000 - 768) / 2 = 116, and the drawn
    // rectangle runs from 116 to 884. When wanted exceeds the height, the offset is negative and
    // the drawn rectangle reaches above and below the area.
    if ((m_dwMovieFlags & GUI_MOVIE_KEEP_ASPECT) && std::isfinite(m_fAspect) && m_fAspect > 0.0f) {
        const float height = m_rcDrawn.bottom - m_rcDrawn.top;
        const float wanted = (m_rcDrawn.right - m_rcDrawn.left) / m_fAspect;
        const float offset = (height - wanted) / 2.0f;
        m_rcDrawn.top += offset;
        m_rcDrawn.bottom -= offset;
    }
    return true;
}

bool CGUIMovie3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    if (!m_pMovie) return false;
    CGRect r;
    GetRect(r);
    // The edges are inclusive. The test uses GetRect's bounds of the whole area, not the
    // letterboxed drawn rectangle.
    if (!(x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)) return false;
    if (depth) *depth = GetZ();
    return true;
}

bool CGUIMovie3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

void CGUIMovie3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // On recreate the movie goes before the base control. OnFreeResources uses the opposite order:
    // the base first, then the movie.
    if (m_pMovie) m_pMovie->OnRecreateResources(renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIMovie3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    if (m_pMovie) m_pMovie->OnFreeResources(renderer, kind);
    return answer;
}

// ---- Records ----

bool CGUIMovie3::Save(CGFile& file) {
    // The movie block follows the base control's block in the same file, and Load reads them in
    // that order.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIMovie3::Save");
    w.WriteInt32(kMovieBlockVersion);
    w.WriteString(m_strFilename);
    w.WriteRect(m_rcArea);
    w.WriteUInt32(m_dwMovieFlags);
    w.WriteFloat(m_fAspect);
    return w.Ok();
}

bool CGUIMovie3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    {
        CGRecordReader r(file, u"CGUIMovie3::Load");
        const int32_t version = r.ReadInt32();
        r.ReadString(m_strFilename);
        m_rcArea = r.ReadRect();
        m_dwMovieFlags = r.ReadUInt32();
        // Version 1 records carry no aspect, so m_fAspect keeps its current value (the default for
        // a new control).
        if (version >= 2) m_fAspect = r.ReadFloat();
        // On a failed read, the fields already read stay overwritten.
        if (!r.Ok()) return false;
    }
    // Letterboxing is not applied here. Only ApplyAlignment applies it to the drawn rectangle.
    m_rcDrawn = m_rcArea;
    // The result of LoadMovie is ignored. A file that does not load leaves no movie, and Load
    // still returns true.
    LoadMovie(m_strFilename.GetText(), nullptr, nullptr);
    return true;
}

} // namespace DI20
