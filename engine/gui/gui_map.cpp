/*
 * Draws two owned containers, Back then Locations, through a device viewport cut from the draw
 * rectangle, with a world translation and an orthographic projection that fit the initial viewport
 * into it. Mouse events that the map's base handling takes are mapped into content coordinates and
 * given to Locations. Records hold a version, the two rectangles and three floats, then each
 * container behind a presence word; loading replaces the containers and hides every location.
 * Editor rows expose the rectangles and floats, and expose both containers through getters only.
 */
#include "engine/gui/gui_map.h"

#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_container.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// Written by Save and checked by ReadVersion in Load; both sides must change together.
constexpr int32_t kMapVersion = 1;
constexpr int32_t kMapClass = 22;

// Valid only because these rows belong to the map's own table.
CGUIMap3* Self(CEditParams* self) {
    return static_cast<CGUIMap3*>(self);
}

// The width, height, left and top must all be finite and the size positive. For example, left 10
// and right 10 gives width 0, so false; any NaN fails isfinite.
bool HasArea(const CGRect& r) {
    const float w = r.right - r.left;
    const float h = r.bottom - r.top;
    return std::isfinite(w) && std::isfinite(h) && std::isfinite(r.left) && std::isfinite(r.top) &&
           w > 0.0f && h > 0.0f;
}

// A null control, or one whose GetRect fails, yields the zero rectangle, which still takes part in
// the union in GetRect.
CGRect RectOf(CGUIControl3* control) {
    CGRect out{};
    if (control) control->GetRect(out);
    return out;
}

} // namespace

// The two container rows have a getter and no member binding, so the editor can show the
// containers but not replace them.
constinit const CGParamRow CGUIMap3::s_paramRows[] = {
    ParamSection(u"Map Control"),
    ParamRow(u"m_rcInitViewport", EPT_RECT, u"Init Viewport").Member<&CGUIMap3::m_rcInitViewport>(),
    ParamRow(u"m_rcMapDrawRect", EPT_RECT, u"Map Draw Rect").Member<&CGUIMap3::m_rcMapDrawRect>(),
    ParamRow(u"m_fLocationZoom", EPT_FLOAT, u"Location Zoom").Member<&CGUIMap3::m_fLocationZoom>(),
    ParamRow(u"m_fSpeedZoom2", EPT_FLOAT, u"Speed of Zoom 2-points").Member<&CGUIMap3::m_fSpeedZoom2>(),
    ParamRow(u"m_fSpeedZoom3", EPT_FLOAT, u"Speed of Zoom 3-points").Member<&CGUIMap3::m_fSpeedZoom3>(),
    ParamRow(u"m_pContainerBack", EPT_OBJECT, u"Back Container").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = Self(self)->PeekBack();
    }),
    ParamRow(u"m_pContainerLocations", EPT_OBJECT, u"Locations Container")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = Self(self)->PeekLocations();
        }),
    ParamSectionEnd(u"__Map Control"),
};
// Chained to the base control's table, so the base rows are found through this table too.
constinit const CGParamTable CGUIMap3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// Supplies a caption for a name that has no row here, then falls back to the base captions.
const char16_t* CGUIMap3::GetParamCaption(const char16_t* name) {
    if (ParamNamesEqual(name, u"m_arrLocations")) return u"Locations";
    return CGUIControl3::GetParamCaption(name);
}

// Both containers are built here, so a map that loads no container records still has an empty Back
// and Locations.
CGUIMap3::CGUIMap3() {
    m_nCLSID = kMapClass;
    m_strID.Assign(u"map_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_pContainerBack = TRefPtr<CGUIContainer3>::Adopt(MakeContainer(u"Back"));
    m_pContainerLocations = TRefPtr<CGUIContainer3>::Adopt(MakeContainer(u"Locations"));
}

CGUIMap3::~CGUIMap3() {
    // The qualified call runs this class's Clear, which drops both containers before the base
    // teardown.
    CGUIMap3::Clear();
}

CGUIContainer3* CGUIMap3::MakeContainer(const char16_t* id) {
    // The caller receives the only reference; the constructor adopts it.
    auto* container = new CGUIContainer3;
    container->SetID(id);
    container->SetParent(this);
    return container;
}

void CGUIMap3::Clear() {
    for (TRefPtr<CGUIContainer3>* slot : {&m_pContainerBack, &m_pContainerLocations}) {
        if (!*slot) continue;
        // The slot is emptied before the container is cleared, so during the clear the map no
        // longer points at it; afterwards both slots are null.
        const TRefPtr<CGUIContainer3> container = std::move(*slot);
        container->Clear();
    }
    // The map's own links (parent, balloon) go too: a window is torn down by Clear.
    CGUIControl3::Clear();
}

CGUIControl3* CGUIMap3::Clone() {
    return CloneGUIControl(this);
}

// ---- View ----

bool CGUIMap3::HasView() const {
    return HasArea(m_rcInitViewport) && HasArea(m_rcMapDrawRect);
}

// Assumes HasView, since it divides by the draw size. Example: draw (100,50)-(300,150) and
// viewport (0,0)-(1000,500) give a scale of 5. Point (200,100) maps to the centre (500,250), and
// (300,150) maps to the corner (1000,500).
CGVec2 CGUIMap3::ScreenToMap(float x, float y) const {
    const CGRect& v = m_rcInitViewport;
    const CGRect& d = m_rcMapDrawRect;
    const float dw = d.right - d.left;
    const float dh = d.bottom - d.top;
    const float cx = (v.left + v.right) * 0.5f;
    const float cy = (v.top + v.bottom) * 0.5f;
    return CGVec2{cx + ((v.right - v.left) / dw) * ((x - d.left) - dw * 0.5f),
                  cy + ((v.bottom - v.top) / dh) * ((y - d.top) - dh * 0.5f)};
}

// Only the visible flag of each direct child of Locations is cleared; Back is untouched.
void CGUIMap3::ResetView() {
    if (!m_pContainerLocations) return;
    for (int32_t i = 0; i < m_pContainerLocations->GetChildCount(); ++i) {
        TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(m_pContainerLocations->GetChild(i));
        if (child) child->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    }
}

bool CGUIMap3::Render(CGERenderer* renderer) {
    // A map with no view returns false and touches no renderer state.
    if (!renderer || !HasView()) return false;
    const CGRect& v = m_rcInitViewport;
    const float cx = (v.left + v.right) * 0.5f;
    const float cy = (v.top + v.bottom) * 0.5f;
    const float hw = (v.right - v.left) * 0.5f;
    const float hh = (v.bottom - v.top) * 0.5f;

    // The draw rectangle in the device viewport, scaled and offset with the current one.
    const D3DVIEWPORT9 saved = renderer->ReadViewport();
    const double cw = renderer->GetClientSize().cx;
    const double ch = renderer->GetClientSize().cy;
    // A zero or NaN client size is rejected here, before the divisions below.
    if (!(cw > 0.0) || !(ch > 0.0)) return false;
    // The draw rectangle is in client units and scaled to the current viewport. Example: client
    // 800 by 600, viewport 1600 by 1200 at (0,0): sx is 2, so draw left 100 becomes 200.
    const double sx = saved.Width / cw;
    const double sy = saved.Height / ch;
    const int32_t left = TruncToInt32(m_rcMapDrawRect.left * sx + saved.X);
    const int32_t top = TruncToInt32(m_rcMapDrawRect.top * sy + saved.Y);
    const int32_t right = TruncToInt32(m_rcMapDrawRect.right * sx + saved.X);
    const int32_t bottom = TruncToInt32(m_rcMapDrawRect.bottom * sy + saved.Y);
    // A rectangle that starts left of or above the device origin, or is empty after truncation, is
    // not drawn.
    if (left < 0 || top < 0 || right <= left || bottom <= top) return false;

    CGUILocalMatrixScope local(renderer, this);
    // The projection is popped at the end only when this push succeeded.
    const bool projectionPushed = renderer->PushProjectionMatrix() != nullptr;
    CGMatrix view;
    view.SetTranslation(cx, cy, 0.0f);
    view.Invert();
    // The inverse translation moves the viewport centre to the origin. With the projection's half
    // sizes, viewport (0,0)-(1000,500) becomes -500..500 by -250..250, which fills the device
    // viewport set below.
    renderer->MultiplyWorldMatrix(view);
    CGMatrix projection;
    projection.SetOrthoOffCenter(-hw, -hh, hw, hh, -1000.0f, 1000.0f);
    renderer->SetProjectionMatrix(projection);
    renderer->SetViewport(static_cast<DWORD>(left), static_cast<DWORD>(top), static_cast<DWORD>(right - left),
                          static_cast<DWORD>(bottom - top), 0.0f, 1.0f);
    {
        // Held so a child's render that clears the map or its containers cannot free them
        // mid-draw.
        TRefPtr<CGUIMap3> keep(this);
        TRefPtr<CGUIContainer3> back(m_pContainerBack);
        TRefPtr<CGUIContainer3> locations(m_pContainerLocations);
        if (back) back->Render(renderer);
        if (locations) locations->Render(renderer);
    }
    renderer->SetViewport(saved);
    if (projectionPushed) renderer->PopProjectionMatrix();
    return true;
}

void CGUIMap3::Update(float seconds) {
    CGUIControl3::Update(seconds);
    TRefPtr<CGUIContainer3> back(m_pContainerBack);
    TRefPtr<CGUIContainer3> locations(m_pContainerLocations);
    // Each container is updated only when it asks for it with GUI_FLAG_WANT_TU; the map's own base
    // update runs first regardless.
    if (back && (back->GetGUIFlags() & GUI_FLAG_WANT_TU)) back->Update(seconds);
    if (locations && (locations->GetGUIFlags() & GUI_FLAG_WANT_TU)) locations->Update(seconds);
}

// ---- Mouse ----

template <class Send>
int32_t CGUIMap3::PassToLocations(int32_t code, float x, float y, Send send) {
    // Locations is reached only when the base code has GUI_HIT_TAKEN and the view is valid; its
    // own answer is dropped and the map's code is returned unchanged.
    if (!(code & GUI_HIT_TAKEN) || !m_pContainerLocations || !HasView()) return code;
    TRefPtr<CGUIContainer3> locations(m_pContainerLocations);
    const CGVec2 p = ScreenToMap(x, y);
    send(locations.Get(), p.x, p.y);
    return code;
}

int32_t CGUIMap3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    return PassToLocations(CGUIControl3::OnMouseLBtnDown(x, y, keys), x, y,
                           [&](CGUIContainer3* c, float mx, float my) { c->OnMouseLBtnDown(mx, my, keys); });
}

int32_t CGUIMap3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    // The map's code for a release comes from OnMouseBtnDefault, not the base release handler.
    return PassToLocations(OnMouseBtnDefault(x, y, keys), x, y,
                           [&](CGUIContainer3* c, float mx, float my) { c->OnMouseLBtnUp(mx, my, keys); });
}

int32_t CGUIMap3::OnMouseMove(float x, float y, uint32_t keys) {
    return PassToLocations(CGUIControl3::OnMouseMove(x, y, keys), x, y,
                           [&](CGUIContainer3* c, float mx, float my) { c->OnMouseMove(mx, my, keys); });
}

void CGUIMap3::OnMouseLeave(uint32_t keys) {
    // Locations is told first, then the map's own leave handling runs.
    if (m_pContainerLocations) {
        TRefPtr<CGUIContainer3> locations(m_pContainerLocations);
        locations->OnMouseLeave(keys);
    }
    CGUIControl3::OnMouseLeave(keys);
}

// ---- The two children ----

CGUIControl3* CGUIMap3::GetChild(int32_t index) const {
    CGUIControl3* child = index == 0   ? m_pContainerBack.Get()
                          : index == 1 ? m_pContainerLocations.Get()
                                       : nullptr;
    // The caller gets a new reference and must release it; any index other than 0 or 1 gives null.
    return NewRef(child);
}

int32_t CGUIMap3::IndexOfChild(const CGUIControl3* control) const {
    if (!control) return -1;
    if (control == m_pContainerBack) return 0;
    if (control == m_pContainerLocations) return 1;
    return -1;
}

CGUIControl3* CGUIMap3::FindChild(const char16_t* name) {
    // A name search tries Back first; the point search below tries Locations first, matching the
    // draw order, where Locations is drawn over Back.
    CGUIControl3* found = m_pContainerBack ? m_pContainerBack->FindChild(name) : nullptr;
    if (!found && m_pContainerLocations) found = m_pContainerLocations->FindChild(name);
    return found;
}

CGUIControl3* CGUIMap3::FindChildEx(float x, float y) {
    CGUIControl3* found = m_pContainerLocations ? m_pContainerLocations->FindChildEx(x, y) : nullptr;
    if (!found && m_pContainerBack) found = m_pContainerBack->FindChildEx(x, y);
    return found;
}

void CGUIMap3::OnLoaded(bool ascending) {
    if (m_pContainerBack) m_pContainerBack->OnLoaded(ascending);
    if (m_pContainerLocations) m_pContainerLocations->OnLoaded(ascending);
}

bool CGUIMap3::GetRect(CGRect& out) {
    const CGRect a = RectOf(m_pContainerBack);
    const CGRect b = RectOf(m_pContainerLocations);
    // A missing container counts as the zero rectangle, so the union then reaches the origin. Back
    // (10,10)-(50,50) alone gives (0,0)-(50,50). The z value is Back's.
    CGRect u{std::fmin(a.left, b.left), std::fmin(a.top, b.top), std::fmax(a.right, b.right),
             std::fmax(a.bottom, b.bottom), a.z};
    CGMatrix local;
    GetLocalMatrix(local);
    out = u.Transform(local);
    return true;
}

bool CGUIMap3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    CGRect rect;
    GetRect(rect);
    if (!rect.Contains(x, y)) return false;
    // The depth is the map's own position z, not the rectangle's.
    if (depth) *depth = m_vPos.z;
    return true;
}

// ---- Device ----

void CGUIMap3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGUIControl3::OnRecreateResources(renderer, kind);
    if (m_pContainerBack) m_pContainerBack->OnRecreateResources(renderer, kind);
    if (m_pContainerLocations) m_pContainerLocations->OnRecreateResources(renderer, kind);
}

int32_t CGUIMap3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    // The answer is the last call's: Locations' when present, else Back's, else the base's.
    if (m_pContainerBack) answer = m_pContainerBack->OnFreeResources(renderer, kind);
    if (m_pContainerLocations) answer = m_pContainerLocations->OnFreeResources(renderer, kind);
    return answer;
}

// ---- Records ----

bool CGUIMap3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIMap3::Save");
    w.WriteInt32(kMapVersion);
    w.WriteRect(m_rcInitViewport);
    w.WriteRect(m_rcMapDrawRect);
    w.WriteFloat(m_fLocationZoom);
    w.WriteFloat(m_fSpeedZoom2);
    w.WriteFloat(m_fSpeedZoom3);
    // Each container is written as a presence word followed, when present, by its whole record;
    // Load reads the same order.
    for (CGUIContainer3* container : {m_pContainerBack, m_pContainerLocations}) {
        w.WriteUInt32(container ? 1u : 0u);
        if (w.Ok() && container && !container->Save(file)) w.Fail(u"container");
    }
    return w.Ok();
}

bool CGUIMap3::ReadContainer(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                             TRefPtr<CGUIContainer3>& slot) {
    // An absent container returns the reader's state and leaves the slot, and so the constructor's
    // empty container, in place.
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    const auto read = TRefPtr<CGUIControl3>::Adopt(ReadGUIControl(file, renderer, sound, this));
    auto* container = dynamic_cast<CGUIContainer3*>(read.Get());
    // A record of another control type is cleared and fails the load, and the old container stays
    // in the slot.
    if (!container) {
        if (read) read->Clear();
        r.Fail(u"container record");
        return false;
    }
    // The replaced container is cleared first, so it drops its links to the map.
    if (slot) slot->Clear();
    slot.Reset(container);
    return true;
}

bool CGUIMap3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIMap3::Load");
    // Read failures here show up in r.Ok(), which ReadContainer checks before reading any
    // container record.
    r.ReadVersion(kMapVersion);
    m_rcInitViewport = r.ReadRect();
    m_rcMapDrawRect = r.ReadRect();
    m_fLocationZoom = r.ReadFloat();
    m_fSpeedZoom2 = r.ReadFloat();
    m_fSpeedZoom3 = r.ReadFloat();
    if (!ReadContainer(r, file, renderer, sound, m_pContainerBack)) return false;
    if (!ReadContainer(r, file, renderer, sound, m_pContainerLocations)) return false;
    if (!r.Ok()) return false;
    // Every location starts hidden after a successful load.
    ResetView();
    return true;
}

} // namespace DI20
