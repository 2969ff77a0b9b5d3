/*
 * Manages the GUI's windows, fonts, string table and level. It keeps the window list in the order
 * of CompareGUIWindows, placing system-topmost windows first, then topmost ones, then lower z,
 * then ID, and it drives drawing, updates, resource events and messages over that list. Most loops
 * walk a snapshot of held references and skip windows that are no longer listed, so callbacks can
 * open or close windows while a loop runs. Bind must come before windows or fonts can be opened,
 * since both need the renderer. The active window doubles as the keyboard window.
 */
#include "engine/gui/gui_manager.h"

#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/record_io.h"
#include "engine/core/str_loc_table.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_sort.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/img_font.h"
#include "engine/render/img_font_r.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "platform/files/win_constants.h"

#include <cmath>
#include <utility>

namespace DI20 {

namespace {

// Set while a SendToControl runs anywhere in the program.
bool g_blSendingToControl = false;

// Class id that a window file's root record must carry for ReadWnd to accept it.
constexpr int32_t kWindowClass = 2;
constexpr uint32_t kShadeColor = 0xB0000000u;
// Depth given to the shade rectangle drawn under the active window.
constexpr float kShadeDepth = -99.0f;

int32_t CompareWindowItems(CGUIWnd3* a, CGUIWnd3* b) {
    return CompareGUIWindows(a, b);
}

bool HasFlag(const CGUIWnd3* wnd, int32_t flag) {
    return (wnd->GetWndFlags() & flag) != 0;
}

bool IsShown(const CGUIWnd3* wnd) {
    return (wnd->GetGUIFlags() & GUI_FLAG_VISIBLE) != 0;
}

// The centring offset of the rectangle r in the screen s, truncated to whole numbers.
CGVec2 CentringOffset(const CGRect& s, const CGRect& r) {
    // Example: a screen from 0 to 800 and a rectangle from 100 to 300 give 0 + (800 - 200) / 2 -
    // 100 = 200, so the rectangle moves to start at 300.
    const float x = s.left + ((s.right - s.left) - (r.right - r.left)) / 2.0f - r.left;
    const float y = s.top + ((s.bottom - s.top) - (r.bottom - r.top)) / 2.0f - r.top;
    return CGVec2{static_cast<float>(TruncToInt32(x)), static_cast<float>(TruncToInt32(y))};
}

} // namespace

int32_t CompareGUIWindows(const CGUIWnd3* a, const CGUIWnd3* b) {
    const bool sa = HasFlag(a, GUI_WND_SYSTEM_TOPMOST), sb = HasFlag(b, GUI_WND_SYSTEM_TOPMOST);
    // A negative result sorts a before b.
    if (sa != sb) return sa ? -1 : 1;
    const bool ta = HasFlag(a, GUI_WND_TOPMOST), tb = HasFlag(b, GUI_WND_TOPMOST);
    if (ta != tb) return ta ? -1 : 1;
    // Compared in double by sign: a difference below 1/10000, or NaN, is no difference.
    const double d = (static_cast<double>(a->GetZ()) - static_cast<double>(b->GetZ())) * 10000.0;
    // Example: z values 0.5 and 0.50005 give d = -0.5, which counts as equal, so the order falls
    // through to the IDs.
    if (d >= 1.0) return 1;
    if (d <= -1.0) return -1;
    const CGString& ia = a->GetID();
    // When a has no ID buffer, the two windows compare equal.
    return ia.GetBuffer() ? ia.Compare(b->GetID().GetBuffer()) : 0;
}

CGUIManager3::CGUIManager3() {
    m_arrWindows.SetGrowStep(8);
    m_arrFonts.SetGrowStep(8);
}

CGUIManager3::~CGUIManager3() {
    CleanUp();
}

// ---- Set-up ----

bool CGUIManager3::Bind(CGERenderer* renderer, CGSndManager* sound, const char16_t* dataFolder) {
    // Binding again first drops every window, font and reference from the previous binding; it
    // always returns true.
    CleanUp();
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sound);
    m_strDataFolder.Assign(dataFolder);
    if (m_strDataFolder.HasText()) SetCurrentFolder(m_strDataFolder.GetText(), true);
    ApplyRendererLayout(renderer);
    m_pStrTable = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    return true;
}

void CGUIManager3::CleanUp() {
    SetLevel(nullptr);
    m_pActiveWnd = nullptr;
    m_pKeyboardWnd = nullptr;
    m_pSndManager = nullptr;
    // Each window is cleared from a snapshot, so Clear may change the list, and the list is
    // released only afterwards.
    for (auto& wnd : SnapshotWindows())
        wnd->Clear();
    m_arrWindows.ReleaseAll();
    m_arrFonts.ReleaseAll();
    m_pStrTable = nullptr;
    m_strDataFolder.Empty();
    m_pRenderer = nullptr;
}

void CGUIManager3::ApplyRendererLayout(CGERenderer* renderer) {
    m_matView = kIdentityMatrix;
    CGERDisplaySettings settings;
    if (m_blScreenAlignment && renderer && renderer->GetDisplaySettings(&settings)) {
        // Example: a client width of 1000 and a maximum of 800 give x = 100, so the screen
        // rectangle spans -100 to 900 and the view is shifted right by 100.
        const int32_t x = TruncToInt32((settings.m_nClientWidth - settings.m_nMaxClientWidth) / 2.0);
        m_rcScreen = CGRect{static_cast<float>(-x), 0.0f, static_cast<float>(settings.m_nClientWidth - x),
                            static_cast<float>(settings.m_nClientHeight), 0.0f};
        m_matView.SetTranslation(static_cast<float>(x), 0.0f, 0.0f);
        // Windows re-align only when the layout was actually applied; with alignment off,
        // m_rcScreen keeps its old value.
        for (auto& wnd : SnapshotWindows())
            wnd->ApplyAlignment();
    }
    // The inverse is always rebuilt from the current view, identity included.
    m_matViewInverse = m_matView;
    m_matViewInverse.Invert();
}

int32_t CGUIManager3::ModifyFlags(int32_t clear, int32_t set) {
    // Set first and clear last, so a bit named in both ends up cleared.
    m_nFlags = (m_nFlags | set) & ~clear;
    return m_nFlags;
}

void CGUIManager3::SetLevel(CGLevel* level) {
    // Passing the same level again is a no-op, so it is never unhooked and hooked again.
    if (m_pLevel == level) return;
    // Unhooked first: the level holds this manager.
    if (m_pLevel) m_pLevel->SetGUIManager(nullptr);
    m_pLevel.Reset(level);
    if (m_pLevel) m_pLevel->SetGUIManager(this);
}

// ---- Window list ----

CGUIManager3::CWndSnapshot CGUIManager3::SnapshotWindows() const {
    CWndSnapshot out;
    out.reserve(m_arrWindows.GetCount());
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
        out.emplace_back(m_arrWindows.GetAt(i));
    return out;
}

bool CGUIManager3::IsListed(const CGUIWnd3* wnd) const {
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        if (m_arrWindows.GetAt(i) == wnd) return true;
    }
    return false;
}

void CGUIManager3::SortWindows() {
    // Keeps m_arrWindows in CompareGUIWindows order.
    QuickSortRefs(m_arrWindows, &CompareWindowItems);
}

bool CGUIManager3::LoadWnd(int32_t flags, const char16_t* fileName, CGUICtrlHandler3* handler) {
    if (!handler) return false;
    // OpenWnd hands back a reference, which is adopted here and released on return; the handler
    // must take its own to keep the window.
    TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(OpenWnd(fileName, flags));
    return wnd && handler->Attach(wnd.Get());
}

CGUIWnd3* CGUIManager3::OpenWnd(const char16_t* fileName, int32_t flags) {
    if (!fileName || !m_pRenderer) return nullptr;
    // A listed window whose ID equals the file name is returned instead of reading the file again.
    if (CGUIWnd3* listed = FindWnd(fileName)) return listed;
    if (m_strDataFolder.HasText()) SetCurrentFolder(m_strDataFolder.GetText(), true);
    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) {
        WriteLog(u"CGUIManager3::OpenWnd: \"%s\" cannot be opened", fileName);
        return nullptr;
    }
    CGUIReadingFileScope naming(fileName);
    CGUIWnd3* wnd = ReadWnd(file, flags);
    if (wnd && m_blScreenAlignment) wnd->ApplyAlignment();
    return wnd;
}

CGUIWnd3* CGUIManager3::ReadWnd(CGFile& file, int32_t flags) {
    auto wnd = TRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3);
    wnd->SetManager(this);
    CGRecordReader r(file, u"CGUIManager3::ReadWnd");
    const int32_t classId = r.ReadInt32();
    if (classId != kWindowClass || !wnd->Load(file, m_pRenderer, m_pSndManager)) {
        // A read failure has already been noted by the reader, so only a good read with a wrong id
        // is logged here.
        if (r.Ok() && classId != kWindowClass)
            WriteLog(u"CGUIManager3::ReadWnd: the root class id %d is no window", classId);
        wnd->Clear();
        return nullptr;
    }
    wnd->OnLoaded(false);
    wnd->SetWndFlags(flags);
    // The window is checked against the list only after loading, since its flags, z and ID all
    // take part in the comparison.
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        CGUIWnd3* listed = m_arrWindows.GetAt(i);
        if (CompareGUIWindows(wnd, listed) != 0) continue;
        // A window equal to a listed one would never be drawn, updated or closed.
        WriteLog(u"CGUIManager3::ReadWnd: a window like \"%s\" is open already", listed->GetID());
        wnd->Clear();
        // The new copy is cleared, and a reference to the already listed window is returned in its
        // place.
        return m_arrWindows.GetRefAt(i);
    }
    uint32_t at = 0;
    // Inserted before the first window that does not sort ahead of it, which keeps the list
    // sorted.
    while (at < m_arrWindows.GetCount() && CompareGUIWindows(m_arrWindows.GetAt(at), wnd) < 0)
        ++at;
    m_arrWindows.InsertAt(at, wnd);
    if (flags & GUI_WND_SCREEN_CENTERED) {
        CGRect r2;
        wnd->GetRect(r2);
        const CGVec2 centred = CentringOffset(m_rcScreen, r2);
        wnd->SetPos(CGVec3{centred.x, centred.y, 0.0f});
    }
    if (flags & (GUI_WND_MODAL | GUI_WND_TOPMOST)) ActivateWnd(wnd);
    // Detach hands the adopted reference to the caller, while the list keeps its own.
    return wnd.Detach();
}

bool CGUIManager3::FocusWnd(CGUIWnd3* wnd) {
    if (!wnd) return false;
    TRefPtr<CGUIWnd3> keep(wnd);
    // The old window is deactivated before the new one is activated, and both the active and the
    // keyboard pointers then move to the new one.
    TRefPtr<CGUIWnd3> old = std::move(m_pActiveWnd);
    if (old) old->OnDeactivate();
    wnd->OnActivate();
    m_pActiveWnd.Reset(wnd);
    m_pKeyboardWnd.Reset(wnd);
    return true;
}

bool CGUIManager3::ActivateWnd(CGUIWnd3* wnd) {
    if (!wnd) return false;
    TRefPtr<CGUIWnd3> keep(wnd);
    FocusWnd(wnd);
    CGVec3 pos = wnd->GetPos();
    // A z of -200 sorts the window ahead of every other window of its own topmost group.
    pos.z = -200.0f;
    wnd->SetPos(pos);
    SortWindows();
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        CGUIWnd3* w = m_arrWindows.GetAt(i);
        CGVec3 p = w->GetPos();
        // The z values are then renumbered by list position: 0, 1, 2 get -99, -89, -79, and the
        // window itself is set to -100 afterwards. That keeps it ahead of its group on the next
        // sort while leaving every gap.
        p.z = -99.0f + 10.0f * static_cast<float>(i);
        w->SetPos(p);
    }
    pos = wnd->GetPos();
    pos.z = -100.0f;
    wnd->SetPos(pos);
    return true;
}

bool CGUIManager3::CloseWnd(CGUIWnd3* wnd) {
    if (!wnd) return false;
    TRefPtr<CGUIWnd3> keep(wnd);
    const bool wasActive = wnd == m_pActiveWnd;
    if (wasActive) {
        m_pActiveWnd = nullptr;
        m_pKeyboardWnd = nullptr;
    }
    // The window is cleared before it leaves the list, while the local reference keeps it alive.
    wnd->Clear();
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        if (m_arrWindows.GetAt(i) != wnd) continue;
        m_arrWindows.RemoveRefAt(i);
        break;
    }
    if (wasActive) {
        SortWindows();
        // After the active window closes, the first window in sorted order becomes active.
        if (m_arrWindows.GetCount() > 0) ActivateWnd(m_arrWindows.GetAt(0));
    }
    return true;
}

CGUIWnd3* CGUIManager3::FindWnd(const char16_t* id) {
    if (!id) return nullptr;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        CGUIWnd3* wnd = m_arrWindows.GetAt(i);
        // Returns a new reference through GetRefAt; windows with no ID buffer never match.
        if (wnd->GetID().GetBuffer() && wnd->GetID().Compare(id) == 0) return m_arrWindows.GetRefAt(i);
    }
    return nullptr;
}

CGUIWnd3* CGUIManager3::GetWnd(int32_t index) {
    // A negative index gives null; higher indices are left to GetRefAt.
    return index >= 0 ? m_arrWindows.GetRefAt(static_cast<uint32_t>(index)) : nullptr;
}

CGUIWnd3* CGUIManager3::WndAt(float x, float y) {
    CGUIWnd3* best = nullptr;
    float bestDepth = 1e38f;
    for (auto& wnd : SnapshotWindows()) {
        // Each test starts from the best depth found so far, and the window with the smallest
        // depth wins. The result is a new reference the caller must release.
        float depth = bestDepth;
        if (!IsShown(wnd.Get()) || !wnd->HitTest(x, y, &depth, true)) continue;
        if (depth < bestDepth) {
            bestDepth = depth;
            best = wnd.Get();
        }
    }
    return NewRef(best);
}

CGUIControl3* CGUIManager3::FindControl(const char16_t* path, const char16_t* name) {
    for (auto& wnd : SnapshotWindows()) {
        if (CGUIControl3* found = wnd->FindByPath(path, name)) return found;
    }
    return nullptr;
}

bool CGUIManager3::SendToControl(const char16_t* path, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                                 int32_t flags) {
    // A send made while another send is running, such as one triggered from the message itself, is
    // refused and returns false.
    if (!path || g_blSendingToControl) return false;
    g_blSendingToControl = true;
    TRefPtr<CGUIManager3> keep(this);
    TRefPtr<CGUIControl3> target = TRefPtr<CGUIControl3>::Adopt(FindControl(path, nullptr));
    // The message is sent under the target's own ID, whatever path found it; the result tells only
    // whether a target was found.
    if (target) target->SendMessage(target->GetID().GetBuffer(), msgId, sysCmd, userCmd, flags);
    g_blSendingToControl = false;
    return static_cast<bool>(target);
}

void CGUIManager3::ProcessPostedMessages() {
    for (auto& wnd : SnapshotWindows()) {
        if (IsListed(wnd.Get())) wnd->ProcessPostedMessages();
    }
}

// ---- Frames ----

void CGUIManager3::RenderShade(CGUIWnd3* active) {
    m_pRenderer->SetWorldMatrix(kIdentityMatrix);
    m_pRenderer->ApplyFixedFunctionTransforms();
    CGRect veil = m_rcScreen;
    veil.z = kShadeDepth;
    // The veil covers the whole screen rectangle, and its colour's alpha is scaled by the active
    // window's world alpha.
    m_pRenderer->DrawTexturedRect(nullptr, veil, MultiplyColorAlpha(kShadeColor, active->GetWorldAlpha()),
                                  0.0f, 0.0f, 1.0f, 1.0f);
}

void CGUIManager3::RenderWindows(bool topmost) {
    m_pRenderer->SetWorldMatrix(kIdentityMatrix);
    TRefPtr<CGUIWnd3> active(m_pActiveWnd);
    // Shading applies only when the active window is shown and asks for GUI_WND_SHADE_OTHER.
    const bool shade = active && IsShown(active.Get()) && HasFlag(active.Get(), GUI_WND_SHADE_OTHER);
    const auto inPass = [&](CGUIWnd3* w) {
        return IsShown(w) && HasFlag(w, GUI_WND_SYSTEM_TOPMOST) == topmost;
    };
    // A view-only active window is drawn alone in the pass it belongs to, and every other window
    // is hidden.
    if (active && HasFlag(active.Get(), GUI_WND_VIEW_ONLY)) {
        if (!inPass(active.Get())) return;
        if (shade) RenderShade(active.Get());
        RenderWnd(active.Get());
        return;
    }
    const CWndSnapshot windows = SnapshotWindows();
    // The list is walked in reverse so the windows sorted first are drawn last, over the others.
    // The shade goes down just before the active window so it covers everything drawn behind it.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        CGUIWnd3* w = it->Get();
        if (!IsListed(w) || !inPass(w)) continue;
        if (w == active.Get() && shade) RenderShade(w);
        RenderWnd(w);
    }
}

bool CGUIManager3::Render() {
    if (!m_pRenderer) return false;
    TRefPtr<CGUIManager3> keep(this);
    TRefPtr<CGERenderer> renderer(m_pRenderer);
    // The level and the windows are drawn in their own order, each over what came before it,
    // whatever depths they carry; the depth test is off for them and given back afterwards.
    const CGDepthTestOff depthTestOff(renderer.Get());
    renderer->SetViewMatrix(m_matView);
    TRefPtr<CGLevel> level(m_pLevel);
    if (level && (m_nFlags & GUI_MGR_LEVEL_DRAW)) {
        renderer->SetWorldMatrix(kIdentityMatrix);
        level->Render(renderer.Get());
    }
    if (m_nFlags & GUI_MGR_WINDOW_DRAW) RenderWindows(false);
    // The level is read again, since drawing the windows may have changed it.
    level.Reset(m_pLevel);
    if (level && (m_nFlags & GUI_MGR_LEVEL_TOP_DRAW)) {
        renderer->SetWorldMatrix(kIdentityMatrix);
        level->RenderTopLayer(renderer.Get());
    }
    renderer->SetWorldMatrix(kIdentityMatrix);
    return true;
}

bool CGUIManager3::RenderTopmost() {
    if (!m_pRenderer) return false;
    TRefPtr<CGUIManager3> keep(this);
    TRefPtr<CGERenderer> renderer(m_pRenderer);
    const CGDepthTestOff depthTestOff(renderer.Get());
    renderer->SetViewMatrix(m_matView);
    RenderWindows(true);
    renderer->SetWorldMatrix(kIdentityMatrix);
    // Unlike Render, this also resets the view matrix to identity when done.
    renderer->SetViewMatrix(kIdentityMatrix);
    return true;
}

void CGUIManager3::RenderWnd(CGUIWnd3* wnd) {
    if (!wnd || !m_pRenderer) return;
    TRefPtr<CGUIWnd3> keep(wnd);
    TRefPtr<CGERenderer> renderer(m_pRenderer);
    // The world matrix is popped only when the push succeeded.
    const bool pushed = renderer->PushWorldMatrix() != nullptr;
    if (HasFlag(wnd, GUI_WND_SCREEN_CENTERED)) {
        CGRect r;
        wnd->GetRect(r);
        // A screen-centred window is shifted by the centring offset each time it is drawn.
        const CGVec2 offset = CentringOffset(m_rcScreen, r);
        CGMatrix shift = kIdentityMatrix;
        shift.SetTranslation(offset.x, offset.y, 0.0f);
        renderer->MultiplyWorldMatrix(shift);
    }
    wnd->Render(renderer.Get());
    wnd->RenderOverlay(renderer.Get());
    if (pushed) renderer->PopWorldMatrix();
}

void CGUIManager3::Update(float seconds) {
    TRefPtr<CGUIManager3> keep(this);
    if (m_nFlags & GUI_MGR_WINDOW_UPDATE) {
        for (auto& wnd : SnapshotWindows()) {
            // Only listed windows that carry GUI_FLAG_WANT_TU get updates.
            if (IsListed(wnd.Get()) && (wnd->GetGUIFlags() & GUI_FLAG_WANT_TU)) wnd->Update(seconds);
        }
    }
    TRefPtr<CGLevel> level(m_pLevel);
    if (level && (m_nFlags & GUI_MGR_LEVEL_UPDATE)) level->OnTimeUpdate(seconds);
}

void CGUIManager3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    TRefPtr<CGUIManager3> keep(this);
    // Fonts are recreated before windows, and OnFreeResources frees them in the opposite order,
    // windows first.
    for (uint32_t i = 0; i < m_arrFonts.GetCount(); ++i)
        m_arrFonts.GetAt(i)->OnCreateResources(kind, renderer);
    for (auto& wnd : SnapshotWindows()) {
        if (IsListed(wnd.Get())) wnd->OnRecreateResources(renderer, kind);
    }
}

void CGUIManager3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    TRefPtr<CGUIManager3> keep(this);
    for (auto& wnd : SnapshotWindows()) {
        if (IsListed(wnd.Get())) wnd->OnFreeResources(renderer, kind);
    }
    for (uint32_t i = 0; i < m_arrFonts.GetCount(); ++i)
        m_arrFonts.GetAt(i)->OnReleaseResources(kind);
}

// ---- Services ----

bool CGUIManager3::LoadLocTable(const char16_t* fileName, bool merge) {
    if (!fileName) return false;
    if (m_strDataFolder.HasText()) SetCurrentFolder(m_strDataFolder.GetText(), true);
    // The table is made on demand if Bind has not made one; windows are told of a change only
    // after a successful load.
    if (!m_pStrTable) m_pStrTable = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    if (!m_pStrTable->LoadFile(fileName, merge)) return false;
    TRefPtr<CGUIManager3> keep(this);
    for (auto& wnd : SnapshotWindows()) {
        if (IsListed(wnd.Get())) wnd->OnLocTableChanged();
    }
    return true;
}

const char16_t* CGUIManager3::GetLocStringOrNull(const char16_t* key) {
    return key && m_pStrTable ? m_pStrTable->GetString(key) : nullptr;
}

const char16_t* CGUIManager3::GetLocString(const char16_t* key) {
    const char16_t* text = GetLocStringOrNull(key);
    // A key with no entry falls back to the key text itself.
    return text ? text : key;
}

int32_t CGUIManager3::GetLocInt(const char16_t* key) {
    return key && m_pStrTable ? m_pStrTable->GetInt(key, 0) : 0;
}

CGImgFontR* CGUIManager3::GetFont(const char16_t* alias) {
    // The alias goes through the string table first, so an unmapped alias is used as the file
    // name.
    const char16_t* fileName = GetLocString(alias);
    if (!fileName) return nullptr;
    for (uint32_t i = 0; i < m_arrFonts.GetCount(); ++i) {
        CGImgFontR* font = m_arrFonts.GetAt(i);
        if (font->GetName().GetBuffer() && font->GetName().Compare(fileName) == 0)
            return m_arrFonts.GetRefAt(i);
    }
    if (!m_pRenderer) return nullptr;
    if (m_strDataFolder.HasText()) SetCurrentFolder(m_strDataFolder.GetText(), true);
    TRefPtr<CGImgFont> data = TRefPtr<CGImgFont>::Adopt(new CGImgFont);
    if (!LoadImgFont(fileName, data.Get())) return nullptr;
    TRefPtr<CGImgFontR> font = TRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
    if (!font->Create(m_pRenderer, data.Get())) return nullptr;
    // Only a font that loaded, was created and was appended to the cache is returned, and the
    // caller gets a reference of its own.
    if (!m_arrFonts.AppendRef(font.Get())) return nullptr;
    return font.Detach();
}

void CGUIManager3::SetMouseCursor(const char16_t* cursorId) {
    if (m_pRenderer) m_pRenderer->SetMouseCursor(cursorId);
}

void CGUIManager3::OnSysCommandEnabled(const char16_t* commandId) {
    for (auto& wnd : SnapshotWindows()) {
        if (IsListed(wnd.Get())) wnd->OnSysCommandEnabled(commandId);
    }
}

void CGUIManager3::OnSysCommandDisabled(const char16_t* commandId) {
    for (auto& wnd : SnapshotWindows()) {
        if (IsListed(wnd.Get())) wnd->OnSysCommandDisabled(commandId);
    }
}

bool CGUIManager3::OnChanelData(CGChanelData* packet, const char16_t* channelId) {
    // Events without a channel carry an empty one (the level passes its text, never null).
    if (!packet || (channelId && *channelId)) return false;
    TRefPtr<CGChanelData> keep(packet);
    // A packet addressed to an object is claimed with true even when no control matches or the
    // method is not a send.
    if (packet->m_nHdl == EGCDH_ToObject) {
        TRefPtr<CGUIControl3> target = TRefPtr<CGUIControl3>::Adopt(
            FindControl(packet->m_strAddrPath.GetBuffer(), packet->m_strAddrObj.GetBuffer()));
        if (target && packet->m_nMethod == EGCDM_Send) target->OnChannelData(packet);
        return true;
    }
    if (packet->m_nHdl != EGCDH_ToSystem || packet->GetKind() != EGCDK_GUIMessage) return false;
    TRefPtr<CGUIMessageArray> messages(static_cast<CGGUIMsgChanelData*>(packet)->GetMessageArray());
    if (!messages) return false;
    for (int32_t i = 0; i < messages->GetMessageCount(); ++i) {
        TRefPtr<CGUIMessage3CPI> m(messages->GetMessageObject(i));
        if (!m) continue;
        // Each message is forwarded through SendToControl, so a message sent while another send is
        // running is dropped. After forwarding, the packet is still not claimed.
        SendToControl(m->m_msg.m_strCtrlID.GetBuffer(), m->m_msg.m_nMsgID, m->m_msg.m_nSysCmdID,
                      m->m_msg.m_strUserCmdID.GetBuffer(), m->m_msg.m_nFlags);
    }
    return false;
}

bool CGUIManager3::SendChanelDataToLevel(const char16_t* address, CGChanelData* packet) {
    TRefPtr<CGLevel> level(m_pLevel);
    // Returns false when no level is set; otherwise it returns whatever the level's handler
    // returns.
    return level && level->OnChanelData(packet, address);
}

bool CGUIManager3::ExecLevelSysCommand(const char16_t* commandId) {
    TRefPtr<CGLevel> level(m_pLevel);
    return level && level->ExecSysCommand(commandId);
}

} // namespace DI20
