// The GUI manager: owns the open windows and what they share (renderer, sound manager, string
// table, fonts, data folder, screen rectangle and view matrix) and hosts at most one level, drawn
// beneath the windows, updated after them. Windows are read from window files, ordered, activated,
// drawn, updated and closed here; controls reach the manager's fonts, strings, cursors and
// channel data through their window. Walks over the window list run on a snapshot: a handler may
// close windows during any of them.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/scene/scene_clients.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGChanelData;
class CGERenderer;
class CGFile;
class CGImgFontR;
class CGLevel;
class CGSndManager;
class CGUIControl3;
class CGUICtrlHandler3;
class CGUIWnd3;
class CStrLocTable;

// Manager flags.
enum : int32_t {
    GUI_MGR_LEVEL_INPUT = 0x1,
    GUI_MGR_WINDOW_INPUT = 0x2,
    GUI_MGR_LEVEL_UPDATE = 0x4,
    GUI_MGR_WINDOW_UPDATE = 0x8,
    GUI_MGR_LEVEL_DRAW = 0x10,
    GUI_MGR_LEVEL_TOP_DRAW = 0x20,
    GUI_MGR_WINDOW_DRAW = 0x40,
};

class CGUIManager3 : public IGUIManager3 {
public:
    CGUIManager3();

    // ---- Set-up ----
    // CleanUp, then holds the renderer and sound manager, stores and enters the data folder,
    // sets the screen up and makes an empty string table.
    bool Bind(CGERenderer* renderer, CGSndManager* sound, const char16_t* dataFolder);
    void CleanUp();
    void EnableAutoAlignment(bool enable) { m_blScreenAlignment = enable; }
    // With automatic alignment: the screen rectangle and view matrix from the display settings
    // (the GUI laid out for the maximum client width, centred), then every window aligned.
    void ApplyRendererLayout(CGERenderer* renderer);
    CGERenderer* PeekRenderer() const { return m_pRenderer; }
    CGSndManager* PeekSoundManager() const { return m_pSndManager; }
    const CGMatrix& GetViewMatrix() const { return m_matView; }

    // ---- Flags ----
    int32_t GetFlags() const { return m_nFlags; }
    int32_t ModifyFlags(int32_t clear, int32_t set);
    void EnableLevelInput(bool on) { SetFlag(GUI_MGR_LEVEL_INPUT, on); }
    void EnableWindowInput(bool on) { SetFlag(GUI_MGR_WINDOW_INPUT, on); }
    void EnableLevelUpdate(bool on) { SetFlag(GUI_MGR_LEVEL_UPDATE, on); }
    void EnableLevelDrawing(bool on) { SetFlag(GUI_MGR_LEVEL_DRAW, on); }
    void EnableLevelTopDrawing(bool on) { SetFlag(GUI_MGR_LEVEL_TOP_DRAW, on); }

    // ---- The hosted level ----
    // Releases the hosted level (unhooked first) and hosts the new one (null allowed).
    void SetLevel(CGLevel* level);
    CGLevel* PeekLevel() const { return m_pLevel; }

    // ---- Windows ----
    // OpenWnd, then the handler's Attach decides; false without a handler.
    bool LoadWnd(int32_t flags, const char16_t* fileName, CGUICtrlHandler3* handler);
    // The listed window of that ID, else the file read (by its name, then its shipped name) with
    // the flags; a new reference, or null.
    CGUIWnd3* OpenWnd(const char16_t* fileName, int32_t flags);
    // Reads a window record; a new reference, or null (nothing listed) with a log line.
    CGUIWnd3* ReadWnd(CGFile& file, int32_t flags);
    bool ActivateWnd(CGUIWnd3* wnd);
    bool FocusWnd(CGUIWnd3* wnd);
    bool CloseWnd(CGUIWnd3* wnd);
    CGUIWnd3* PeekActiveWnd() const { return m_pActiveWnd; }
    CGUIWnd3* PeekKeyboardWnd() const { return m_pKeyboardWnd; }
    // New references, or null.
    CGUIWnd3* FindWnd(const char16_t* id);
    int32_t GetWndCount() const { return static_cast<int32_t>(m_arrWindows.GetCount()); }
    CGUIWnd3* GetWnd(int32_t index);
    CGUIWnd3* WndAt(float x, float y);
    // The first control found by FindByPath (path, name) in the windows in list order, with a
    // new reference; null when none.
    CGUIControl3* FindControl(const char16_t* path, const char16_t* name);
    // Finds the control at the path and gives it the message with its own ID as target. True when
    // a control was found; false without a path, when nothing was found, or while another send
    // runs (one flag for the program).
    bool SendToControl(const char16_t* path, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags);
    void ProcessPostedMessages();

    // ---- Frames ----
    bool Render();
    bool RenderTopmost();
    void RenderWnd(CGUIWnd3* wnd);
    void Update(float seconds);
    void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    void OnFreeResources(CGERenderer* renderer, int32_t kind);

    // ---- Input: the point in GUI coordinates as one value, then the key flags passed through ----
    // The level's top layer, the active (possibly modal) window, the window under the pointer,
    // then the level. True when the top layer or the level took the move or a window caught it.
    bool OnMouseMove(const CGVec2& pos, uint32_t keys);
    // True when the top layer took the press or a window caught it.
    bool OnMouseLBtnDown(const CGVec2& pos, uint32_t keys);
    // Releases and right presses go to the active window, then the level.
    bool OnMouseLBtnUp(const CGVec2& pos, uint32_t keys);
    bool OnMouseRBtnDown(const CGVec2& pos, uint32_t keys);
    bool OnMouseRBtnUp(const CGVec2& pos, uint32_t keys);
    // The cursor: the level's top layer, else the window's, else the level's. True when chosen.
    bool UpdateMouseCursor(CGUIWnd3* wnd, const CGVec2& pos, uint32_t keys);
    // The keyboard window's answer with flag 0x2; false otherwise.
    bool OnChar(uint32_t character, uint32_t repeat, uint32_t keys);
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t keys);
    // The forms the game's window procedure calls.
    bool OnLButtonDown(const CGVec2& pos, uint32_t keys) { return OnMouseLBtnDown(pos, keys); }
    bool OnLButtonUp(const CGVec2& pos, uint32_t keys) { return OnMouseLBtnUp(pos, keys); }
    bool OnRButtonDown(const CGVec2& pos, uint32_t keys) { return OnMouseRBtnDown(pos, keys); }
    bool OnRButtonUp(const CGVec2& pos, uint32_t keys) { return OnMouseRBtnUp(pos, keys); }

    // ---- Services ----
    bool LoadLocTable(const char16_t* fileName, bool merge);
    const char16_t* GetLocString(const char16_t* key) override;
    const char16_t* GetLocStringOrNull(const char16_t* key);
    const char16_t* FindLocString(const char16_t* key) override { return GetLocStringOrNull(key); }
    int32_t GetLocInt(const char16_t* key) override;
    CGImgFontR* GetFont(const char16_t* alias) override;
    void SetMouseCursor(const char16_t* cursorId);
    void SetDragCursor() { SetMouseCursor(u"drag_object"); }
    void GetScreenRect(CGRect& out) const { out = m_rcScreen; }
    void OnSysCommandEnabled(const char16_t* commandId) override;
    void OnSysCommandDisabled(const char16_t* commandId) override;
    bool OnChanelData(CGChanelData* packet, const char16_t* channelId) override;
    bool SendChanelDataToLevel(const char16_t* address, CGChanelData* packet);
    bool ExecLevelSysCommand(const char16_t* commandId);

protected:
    ~CGUIManager3() override;

    using CWndSnapshot = std::vector<TRefPtr<CGUIWnd3>>;
    CWndSnapshot SnapshotWindows() const;
    bool IsListed(const CGUIWnd3* wnd) const;
    void SetFlag(int32_t bit, bool on) { ModifyFlags(on ? 0 : bit, on ? bit : 0); }
    void SortWindows();
    // The windows' pass: SystemTopmost ones (topmost) or the others.
    void RenderWindows(bool topmost);
    void RenderShade(CGUIWnd3* active);
    // The active window loses its activation (the keyboard window stays).
    void DeactivateActiveWnd();
    // The release and right-button rule: the active window, then the level.
    bool RouteToActive(const CGVec2& pos, uint32_t keys,
                       int32_t (CGUIControl3::*wndCall)(float, float, uint32_t),
                       bool (CGLevel::*levelCall)(const CGVec2&, uint32_t));

    TRefPtr<CGSndManager> m_pSndManager;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CStrLocTable> m_pStrTable;
    TRefArray<CGUIWnd3> m_arrWindows; // in comparator order, index 0 in front
    TRefArray<CGImgFontR> m_arrFonts;
    CGString m_strDataFolder;
    bool m_blScreenAlignment = false;
    CGRect m_rcScreen;
    TRefPtr<CGUIWnd3> m_pActiveWnd;
    TRefPtr<CGUIWnd3> m_pKeyboardWnd;
    int32_t m_nFlags = 127;
    CGMatrix m_matView = kIdentityMatrix;
    CGMatrix m_matViewInverse = kIdentityMatrix;
    TRefPtr<CGLevel> m_pLevel;
};

// The window order: SystemTopmost first, then Topmost, then smaller z (differences below 1/10000,
// and NaN, count as equal), then ID. Negative when a comes before b.
int32_t CompareGUIWindows(const CGUIWnd3* a, const CGUIWnd3* b);

} // namespace DI20
