// The window: the root of a window file and the only control the GUI manager lists. A container
// that knows its manager (through which every control of its tree reaches fonts and strings),
// carries the window flags and may carry its own sound palette, which the sound messages use first.
#pragma once

#include "engine/gui/gui_container.h"

namespace DI20 {

class CGSoundPalette;

// Window flags (m_nGUIWndFlags).
enum : int32_t {
    GUI_WND_MODAL = 0x1,
    GUI_WND_TOPMOST = 0x2,
    GUI_WND_SHADE_OTHER = 0x4,
    GUI_WND_VIEW_ONLY = 0x8,
    GUI_WND_SYSTEM_TOPMOST = 0x10,
    GUI_WND_SCREEN_CENTERED = static_cast<int32_t>(0x80000000u),
};

class CGUIWnd3 : public CGUIContainer3 {
public:
    CGUIWnd3();

    int32_t GetClassID() override { return 0x701; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t GetWndFlags() const { return m_nGUIWndFlags; }
    void SetWndFlags(int32_t flags) { m_nGUIWndFlags = flags; }
    // Binds the window to its manager (held with a reference; null unbinds).
    void SetManager(CGUIManager3* manager);
    CGUIManager3* PeekManager() const { return m_pManager; }
    CGSoundPalette* PeekSoundPalette() const { return m_pSndPalette; }
    // Creates an empty palette (true) when there is none, or clears and releases it (false).
    bool EnableSoundPalette(bool enable);

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) override;
    CGUIManager3* GetManager() override;
    CGImgFontR* GetFont(const char16_t* alias) override;
    const char16_t* GetLocString(const char16_t* id) override;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    void OnActivate() override;
    void OnDeactivate() override;

protected:
    ~CGUIWnd3() override;

    // The sound messages; false for any other message.
    bool HandleSoundMessage(int32_t msgId, const char16_t* userCmd);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGSoundPalette> m_pSndPalette;
    TRefPtr<CGUIManager3> m_pManager;
    int32_t m_nGUIWndFlags = 0;
};

} // namespace DI20
