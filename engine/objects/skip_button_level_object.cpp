// The skip button level object.
#include "engine/objects/skip_button_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/object_event_lists.h"
#include "engine/objects/scene_control_geometry.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <cmath>

namespace DI20 {

namespace {

// The newest level-record version. ReadFields adds a field for each version from 2 to 4, and
// version 5 keeps the stored fill colour.
constexpr int32_t kSkipVersion = 5;
// The state record has its own version, written both in the main record and as the second-stream
// header word.
constexpr int32_t kSkipStateVersion = 1;
// Used as both the starting flags and the available flags, replacing the base values rather than
// adding to them.
constexpr uint32_t kSkipFlags = EGLevObjFlags_WantUI | EGLevObjFlags_WantTU | EGLevObjFlags_CatchUI |
                                EGLevObjFlags_Enable | EGLevObjFlags_Visible;
// Given to records below version 5.
constexpr uint32_t kDefaultFillColor = 0xC8DDDDDDu;
// The texture kind the picture belongs to among the renderer's device resources.
constexpr int32_t kTextureResourceKind = 16;

// A side of nearly zero length counts as 1.
float SideOrOne(float side) {
    // Example: a zero-width rect makes GetFillRect divide by 1 instead of 0.
    return std::fabs(side) < 0.00001f ? 1.0f : side;
}

// A moved edge, truncated toward zero to a whole number.
float WholeEdge(double v) {
    // Example: 10.9 becomes 10, and -3.7 becomes -3.
    return static_cast<float>(TruncToInt32(v));
}

} // namespace

CGSkipButtonLevelObject::CGSkipButtonLevelObject() {
    m_nCLSID = EGLevObjCLSID_SkipButton;
    // Assignment, not |=, so the base class's starting flags are replaced.
    m_nFlags = kSkipFlags;
    m_nAvailableFlags = kSkipFlags;
    m_strID.Assign(u"skipbtn_");
}

CGSkipButtonLevelObject::~CGSkipButtonLevelObject() {
    ReleaseMembers();
}

void CGSkipButtonLevelObject::ReleaseMembers() {
    // Drops the texture and renderer references and every click event.
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_arrEvents.ReleaseAll();
}

void CGSkipButtonLevelObject::CleanUp() {
    ReleaseMembers();
    m_vPos = CGVec3{};
    // Back to StateCharging, so a cleaned-up button charges again.
    m_nState = StateCharging;
}

TRefArray<CGEvent>* CGSkipButtonLevelObject::FindEventList(const char16_t* name) {
    // m_arrEvents is the only list this object names. Any other name gives null.
    return ParamNamesEqual(name, u"m_arrEvents") ? &m_arrEvents : nullptr;
}

bool CGSkipButtonLevelObject::LoadTexture() {
    // The texture and scale are reset first, so a failed load leaves no texture and a UV scale of
    // 1.
    m_pTexture = nullptr;
    m_fTexScaleU = 1.0f;
    m_fTexScaleV = 1.0f;
    // Needs the renderer kept by SetServices and a non-empty file name.
    if (!m_pRenderer || m_strTexFilename.GetLength() == 0) return false;
    m_pRenderer->EnterDataFolder();
    m_pTexture = TRefPtr<CGERTexture>::Adopt(m_pRenderer->LoadTexture(
        D3DFMT_A8R8G8B8, m_strTexFilename.GetText(), nullptr, true, 1, 1, D3DPOOL_MANAGED));
    if (!m_pTexture) return false;
    // The UV scale is kept for GetQuarterUV and GetFillRect, which scale every coordinate by it.
    const CGVec2 scale = m_pTexture->GetUVScale();
    m_fTexScaleU = scale.x;
    m_fTexScaleV = scale.y;
    return true;
}

void CGSkipButtonLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::SetServices(renderer, sound);
    // The button keeps its own renderer reference, because LoadTexture also runs later from the
    // editor row and on resource recreation.
    m_pRenderer.Reset(renderer);
}

// ---- Events and input ----

bool CGSkipButtonLevelObject::HandleEvent(CGEvent* event) {
    // Only command-string events are handled here. Each one is marked processed. Only an exact
    // "skip_btn" acts: it sets the charge time back to zero.
    auto* command = dynamic_cast<CGCmdStringEvent*>(event);
    if (!command) return CGLevelObject::HandleEvent(event);
    command->SetProcessed(true);
    if (command->m_strCmdID.Compare(u"skip_btn") == 0) m_fChargeTime = 0.0f;
    return true;
}

bool CGSkipButtonLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    // Not handled while charging. In a state other than ready, the event is taken without a state
    // change.
    if (IsCharging()) return false;
    if (m_nState != StateReady) return true;
    // With bit 0 of flags set, hovering is treated as a left-button press.
    if (flags & 1u) return OnMouseLBtnDown(x, y, flags);
    m_nState = StateOver;
    return true;
}

bool CGSkipButtonLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    if (IsCharging()) return false;
    // Each press sends the click events again.
    m_nState = StatePressed;
    scene_control::SendEventList(this, m_arrEvents);
    return true;
}

bool CGSkipButtonLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    if (IsCharging()) return false;
    // Releasing returns to hover. Only OnMouseLeave brings the button back to ready.
    m_nState = StateOver;
    return true;
}

bool CGSkipButtonLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    // Leaving is refused while the charge time is below the delay.
    if (IsCharging() || m_fDelayTime > m_fChargeTime) return false;
    m_nState = StateReady;
    return true;
}

// ---- Charging ----

int32_t CGSkipButtonLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A nonzero base result is passed on unchanged, and nothing is charged when not charging.
    if (done != 0 || !IsCharging()) return done;
    // Without a positive delay there is nothing to charge (and no fraction to take).
    if (!(m_fDelayTime > 0.0f)) {
        m_nState = StateReady;
        m_fChargeTime = m_fDelayTime;
        return 0;
    }
    m_fChargeTime += dt;
    // The fraction is taken before either clamp, and both tests use it.
    const float f = m_fChargeTime / m_fDelayTime;
    // Example: with a delay of 2 and a minimum of 0.1, the first tick of 0.05 gives f = 0.025, so
    // the charge jumps to 0.2. The bar starts at 10%.
    if (f < m_fMinFillPercent) m_fChargeTime = m_fMinFillPercent * m_fDelayTime;
    // With a maximum below 1, e.g. 0.5, the button becomes ready halfway through the delay. The
    // charge is then filled up to the delay.
    if (f >= m_fMaxFillPercent) {
        m_nState = StateReady;
        m_fChargeTime = m_fDelayTime;
    }
    return 0;
}

// ---- Placing, hits and bounds ----

void CGSkipButtonLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

bool CGSkipButtonLevelObject::HitTest(float x, float y, float* depth) {
    // The button rect is offset by m_vPos, as in GetBoundingRect and Render.
    return HitTestRectAt(m_rcButtonRect, m_vPos, x, y, depth);
}

bool CGSkipButtonLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcButtonRect, m_vPos, world, out);
}

// ---- Drawing ----

void CGSkipButtonLevelObject::GetQuarterUV(int32_t state, float& u0, float& v0, float& u1, float& v1) const {
    // The texture is split into quarters by state: ready at top left, over at top right, pressed
    // at bottom left and charging at bottom right. Each quarter is scaled by the texture's UV
    // scale.
    const float hu = m_fTexScaleU * 0.5f;
    const float hv = m_fTexScaleV * 0.5f;
    const bool right = state == StateOver || state == StateCharging;
    const bool lower = state == StatePressed || state == StateCharging;
    u0 = right ? hu : 0.0f;
    u1 = right ? m_fTexScaleU : hu;
    v0 = lower ? hv : 0.0f;
    v1 = lower ? m_fTexScaleV : hv;
}

// k is the charged fraction. The fill always samples the top-left quarter, cropped like the rect.
// Example: left 100, right 300, k 0.25 and LeftToRight give right = 150 and u1 = 0.25 * hu.
bool CGSkipButtonLevelObject::GetFillRect(const CGRect& a, float k, CGRect& rect, float& u0, float& v0,
                                          float& u1, float& v1) const {
    const double w = SideOrOne(a.right - a.left);
    const double h = SideOrOne(a.bottom - a.top);
    const float hu = m_fTexScaleU * 0.5f;
    const float hv = m_fTexScaleV * 0.5f;
    rect = a;
    u0 = 0.0f;
    v0 = 0.0f;
    u1 = hu;
    v1 = hv;
    switch (m_nFillMode) {
        case FillLeftToRight:
            rect.right = WholeEdge(a.left + w * k);
            u1 = static_cast<float>((rect.right - a.left) / w) * hu;
            return true;
        case FillRightToLeft:
            // Example: right 300, width 200, k 0.25 give left = 250 and u0 = 0.75 * hu.
            rect.left = WholeEdge(a.right - w * k);
            u0 = (1.0f - static_cast<float>((a.right - rect.left) / w)) * hu;
            return true;
        case FillTopToBottom:
            rect.bottom = WholeEdge(a.top + h * k);
            v1 = static_cast<float>((rect.bottom - a.top) / h) * hv;
            return true;
        case FillBottomToTop:
            rect.top = WholeEdge(a.bottom - h * k);
            v0 = (1.0f - static_cast<float>((a.bottom - rect.top) / h)) * hv;
            return true;
        default:
            // An unknown mode draws no fill.
            return false;
    }
}

bool CGSkipButtonLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The rect is placed at the button's position. Its depth is the rect's z plus the position's
    // z.
    const CGRect a{m_rcButtonRect.left + m_vPos.x, m_rcButtonRect.top + m_vPos.y,
                   m_rcButtonRect.right + m_vPos.x, m_rcButtonRect.bottom + m_vPos.y,
                   m_rcButtonRect.z + m_vPos.z};
    // Without a texture, nothing is drawn but the call still succeeds.
    if (!m_pTexture) return true;
    const float alpha = GetAlpha();
    // Drawn in frame coordinates; the caller's world matrix is put back for later siblings.
    renderer->PushWorldMatrix();
    // A matrix built from m_fVibroTime replaces the caller's for both quads.
    renderer->SetWorldMatrix(BuildTextMatrix(CGVec3{}, 1.0f, m_fVibroTime));
    renderer->ApplyFixedFunctionTransforms();
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    GetQuarterUV(m_nState, u0, v0, u1, v1);
    // The base quad is white, tinted only by the object's alpha.
    renderer->DrawTexturedRect(m_pTexture, a, MultiplyColorAlpha(0xFFFFFFFFu, alpha), u0, v0, u1, v1);
    // The fill is drawn over the base only while the charge time is below the delay, in
    // m_dwFillColor times alpha.
    if (IsCharging() && m_fDelayTime > m_fChargeTime) {
        CGRect fill{};
        if (GetFillRect(a, m_fChargeTime / m_fDelayTime, fill, u0, v0, u1, v1))
            renderer->DrawTexturedRect(m_pTexture, fill, MultiplyColorAlpha(m_dwFillColor, alpha), u0, v0, u1,
                                       v1);
    }
    renderer->PopWorldMatrix();
    // Applied again after the pop, so the restored matrix takes effect.
    renderer->ApplyFixedFunctionTransforms();
    return true;
}

void CGSkipButtonLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    // Only the texture kind causes a reload. Other kinds are ignored.
    if (kind == kTextureResourceKind) LoadTexture();
}

void CGSkipButtonLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    if (kind == kTextureResourceKind) m_pTexture = nullptr;
}

void CGSkipButtonLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    (void)renderer;
    (void)sound;
    // Loads whatever the flag passed at load time was.
    LoadTexture();
}

// ---- Cloning ----

CGSkipButtonLevelObject* CGSkipButtonLevelObject::Clone() {
    // Settings are copied, and the clone shares the same renderer and texture references instead
    // of reloading them. The click events are cloned one by one.
    auto* clone = new CGSkipButtonLevelObject;
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_strTexFilename.Assign(m_strTexFilename);
    clone->m_vPos = m_vPos;
    clone->m_rcButtonRect = m_rcButtonRect;
    clone->m_fDelayTime = m_fDelayTime;
    clone->m_nFillMode = m_nFillMode;
    clone->m_dwFillColor = m_dwFillColor;
    clone->m_fMinFillPercent = m_fMinFillPercent;
    clone->m_fMaxFillPercent = m_fMaxFillPercent;
    clone->m_fTexScaleU = m_fTexScaleU;
    clone->m_fTexScaleV = m_fTexScaleV;
    clone->m_pRenderer = m_pRenderer;
    clone->m_pTexture = m_pTexture;
    clone->m_arrEvents.AppendClones(m_arrEvents);
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

void CGSkipButtonLevelObject::WriteFields(CGRecordWriter& w, CGFile& file) {
    // This is the version-5 layout. Later fields sit at the end, so an older record reads as a
    // prefix of it.
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteRect(m_rcButtonRect);
    w.WriteString(m_strTexFilename);
    w.WriteFloat(m_fDelayTime);
    object_event_lists::Write(w, file, m_arrEvents);
    w.WriteInt32(m_nFillMode);
    w.WriteUInt32(m_dwFillColor);
    w.WriteFloat(m_fMinFillPercent);
    w.WriteFloat(m_fMaxFillPercent);
}

void CGSkipButtonLevelObject::ReadFields(CGRecordReader& r, CGFile& file, int32_t version) {
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    m_rcButtonRect = r.ReadRect();
    r.ReadString(m_strTexFilename);
    m_fDelayTime = r.ReadFloat();
    m_arrEvents.ReleaseAll();
    object_event_lists::Read(r, file, m_arrEvents);
    // Example: a version-3 record gives a fill mode and colour but keeps the default min and max.
    if (version >= 2) m_nFillMode = r.ReadInt32();
    if (version >= 3) m_dwFillColor = r.ReadUInt32();
    if (version >= 4) {
        m_fMinFillPercent = r.ReadFloat();
        m_fMaxFillPercent = r.ReadFloat();
    }
    // Below version 5, the colour becomes the default even when versions 3 and 4 stored one.
    if (version < 5) m_dwFillColor = kDefaultFillColor;
}

bool CGSkipButtonLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGSkipButtonLevelObject::Save");
    // The version comes before the fields. Load checks it against kSkipVersion.
    w.WriteInt32(kSkipVersion);
    WriteFields(w, file);
    return w.Ok();
}

bool CGSkipButtonLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    // The services are set before reading, so LoadTexture has a renderer.
    SetServices(renderer, sound);
    CGRecordReader r(file, u"CGSkipButtonLevelObject::Load");
    const int32_t version = r.ReadVersion(kSkipVersion);
    ReadFields(r, file, version);
    // The texture is loaded only when the record read and flag is nonzero.
    if (r.Ok() && flag != 0) LoadTexture();
    return r.Ok();
}

bool CGSkipButtonLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGSkipButtonLevelObject::SaveState");
    w.WriteInt32(kSkipStateVersion);
    WriteFields(w, *main);
    // The second-stream header is the state version word alone.
    WriteSecondHeader(w, second, u"CGSkipButtonLevelObject::SaveState", {kSkipStateVersion});
    return w.Ok();
}

bool CGSkipButtonLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    SetServices(renderer, sound);
    CGRecordReader r(*main, u"CGSkipButtonLevelObject::LoadState");
    // The state version is checked, but the fields are always read with the version-5 layout.
    r.ReadVersion(kSkipStateVersion);
    // The state record carries every row of the newest level record.
    ReadFields(r, *main, kSkipVersion);
    const bool haveSecond = SkipSecondHeader(r, second, u"CGSkipButtonLevelObject::LoadState", 1) != nullptr;
    // The texture is loaded only when the second stream was there, the record read and flag is
    // nonzero.
    if (haveSecond && r.Ok() && flag != 0) LoadTexture();
    return r.Ok();
}

// ---- Properties ----

namespace {

// Each name pairs with the value at the same index. That value is what m_nFillMode holds.
constexpr const char16_t* kFillModeNames[] = {u"LeftToRight", u"RightToLeft", u"TopToBottom", u"BottomToTop"};
constexpr int32_t kFillModeValues[] = {0, 1, 2, 3};

} // namespace

bool CGSkipButtonLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    bool handled = false;
    // This class's table is tried first. handled tells whether a row matched, otherwise the base
    // class gets the parameter.
    const bool result = WriteIntAsTypedRow(this, &s_paramTable, name, value, &handled);
    return handled ? result : CGLevelObject::SetParam(name, value);
}

using CGSkip = CGSkipButtonLevelObject;

const CGParamTable* CGSkipButtonLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGSkipButtonLevelObject::s_paramRows[] = {
    ParamSection(u"SkipButton Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGSkip::m_vPos>(),
    ParamRow(u"m_strTexFilename", EPT_FILE_NAME, u"Texture Filename")
        .Member<&CGSkip::m_strTexFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Setting the file name reloads the texture at once.
            auto* button = static_cast<CGSkip*>(self);
            button->m_strTexFilename.Assign(*static_cast<const CGString*>(value));
            button->LoadTexture();
            return true;
        }),
    ParamRow(u"m_rcButtonRect", EPT_RECT, u"Button Rect").Member<&CGSkip::m_rcButtonRect>(),
    ParamRow(u"m_fDelayTime", EPT_FLOAT, u"Delay Time").Member<&CGSkip::m_fDelayTime>(),
    ParamRow(u"m_nFillMode", EPT_ENUM, u"Progress Fill Mode")
        .Member<&CGSkip::m_nFillMode>()
        .Enum(kFillModeNames, kFillModeValues),
    ParamRow(u"m_dwFillColor", EPT_COLOR, u"Progress Fill Color").Member<&CGSkip::m_dwFillColor>(),
    ParamRow(u"m_fMinFillPercent", EPT_FLOAT, u"Min Fill %").Member<&CGSkip::m_fMinFillPercent>(),
    ParamRow(u"m_fMaxFillPercent", EPT_FLOAT, u"Max Fill %").Member<&CGSkip::m_fMaxFillPercent>(),
    ParamRow(u"m_arrEvents", EPT_ARRAY, u"Events on click"),
    ParamSectionEnd(u"__SkipButton Level Object"),
};
// Chained to the base table, so the inherited rows follow these.
constinit const CGParamTable CGSkipButtonLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
