/*
 * Window control: a container that adds window flags, an optional sound palette and a held manager
 * that supplies fonts, localised strings and sounds. The palette is created and dropped through
 * EnableSoundPalette, which the editor's on/off row also calls. When a palette is present, its
 * record follows the window's own fields. Messages addressed to another control ID are refused,
 * sound messages try the palette before the manager's sound manager, and all other messages go to
 * the container.
 */
#include "engine/gui/gui_wnd.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_palette.h"

#include <utility>

namespace DI20 {

namespace {

constexpr int32_t kWndBlockVersion = 2;

// Names and values pair up by index for the flags editor row.
constexpr const char16_t* kWndFlagNames[] = {u"ModalMode", u"Topmost",       u"ShadeOther",
                                             u"ViewOnly",  u"SystemTopmost", u"ScreenCentered"};
constexpr uint32_t kWndFlagValues[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x80000000u};

} // namespace

constinit const CGParamRow CGUIWnd3::s_paramRows[] = {
    ParamSection(u"Wnd properties"),
    ParamRow(u"m_nGUIWndFlags", EPT_FLAGS, u"Window Flags")
        .Member<&CGUIWnd3::m_nGUIWndFlags>()
        .Flags(kWndFlagNames, kWndFlagValues),
    ParamRow(u"m_pSndPalette_ENABLE", EPT_BOOL, u"Sound Palette ON")
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = static_cast<CGUIWnd3*>(self)->m_pSndPalette != nullptr;
        })
        .Set([](CEditParams* self, const void* value) {
            // Switching on keeps an existing palette; switching off cleans it up and releases it.
            return static_cast<CGUIWnd3*>(self)->EnableSoundPalette(*static_cast<const bool*>(value));
        }),
    ParamRow(u"m_pSndPalette", EPT_OBJECT, u"Sound Palette").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGUIWnd3*>(self)->m_pSndPalette;
    }),
    ParamSectionEnd(u"__Wnd properties"),
};
constinit const CGParamTable CGUIWnd3::s_paramTable = ParamTable(s_paramRows, &CGUIContainer3::s_paramTable);

CGUIWnd3::CGUIWnd3() {
    m_nCLSID = 2;
    m_strID.Assign(u"wnd_");
}

CGUIWnd3::~CGUIWnd3() {
    CGUIWnd3::Clear();
}

void CGUIWnd3::SetManager(CGUIManager3* manager) {
    m_pManager.Reset(manager);
}

bool CGUIWnd3::EnableSoundPalette(bool enable) {
    if (enable) {
        if (!m_pSndPalette) m_pSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
        return true;
    }
    if (m_pSndPalette) {
        // The member is emptied before CleanUp runs, so the window no longer refers to the palette
        // during cleanup.
        TRefPtr<CGSoundPalette> palette = std::move(m_pSndPalette);
        palette->CleanUp();
    }
    return true;
}

void CGUIWnd3::Clear() {
    EnableSoundPalette(false);
    m_pManager = nullptr;
    m_nGUIWndFlags = 0;
    CGUIContainer3::Clear();
}

bool CGUIWnd3::Save(CGFile& file) {
    if (!CGUIContainer3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIWnd3::Save");
    w.WriteInt32(kWndBlockVersion);
    w.WriteInt32(m_nGUIWndFlags);
    // A presence flag tells Load whether palette data follows.
    w.WriteBool32(m_pSndPalette != nullptr);
    if (!w.Ok()) return false;
    return !m_pSndPalette || m_pSndPalette->Save(file);
}

bool CGUIWnd3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIContainer3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIWnd3::Load");
    const int32_t version = r.ReadInt32();
    m_nGUIWndFlags = r.ReadInt32();
    // Version 1 records carry no palette flag; when no palette data follows, an existing palette
    // is left as it is.
    if (version < 2 || !r.ReadBool32()) return r.Ok();
    if (!r.Ok()) return false;
    // An existing palette is cleaned up and reused for the loaded data.
    if (m_pSndPalette) {
        m_pSndPalette->CleanUp();
    } else if (!EnableSoundPalette(true)) {
        return false;
    }
    return m_pSndPalette->Load(file, sound);
}

CGUIManager3* CGUIWnd3::GetManager() {
    return m_pManager.NewRef();
}

CGImgFontR* CGUIWnd3::GetFont(const char16_t* alias) {
    return m_pManager ? m_pManager->GetFont(alias) : nullptr;
}

const char16_t* CGUIWnd3::GetLocString(const char16_t* id) {
    return m_pManager ? m_pManager->GetLocString(id) : nullptr;
}

bool CGUIWnd3::HandleSoundMessage(int32_t msgId, const char16_t* userCmd) {
    CGSndManager* sound = m_pManager ? m_pManager->PeekSoundManager() : nullptr;
    switch (msgId) {
        case c_nGUIMsg3_PlayMusic:
            // A palette that plays the name handles it; otherwise the manager's sound manager
            // does, if there is one.
            if (!(m_pSndPalette && m_pSndPalette->PlaySolo(userCmd)) && sound) sound->PlayMusic(userCmd);
            return true;
        case c_nGUIMsg3_PlayFx:
            if (!(m_pSndPalette && m_pSndPalette->Play(userCmd)) && sound) sound->PlayFx(userCmd);
            return true;
        case c_nGUIMsg3_StopSound: {
            const bool stopped = m_pSndPalette && m_pSndPalette->Stop(userCmd);
            // With a null name, the sound manager's StopFx runs even when the palette stopped
            // something.
            if ((!stopped || !userCmd) && sound) sound->StopFx(userCmd);
            return true;
        }
        default:
            return false;
    }
}

bool CGUIWnd3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                             int32_t flags) {
    // A null ctrlId, or a window whose ID has no buffer, accepts the message.
    if (ctrlId && m_strID.GetBuffer() && m_strID.Compare(ctrlId) != 0) return false;
    if (HandleSoundMessage(msgId, userCmd)) return true;
    return CGUIContainer3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

void CGUIWnd3::OnActivate() {
    CGUIContainer3::OnActivate();
    // Focus is taken after activation and released before deactivation.
    SetKeyboardFocus();
}

void CGUIWnd3::OnDeactivate() {
    KillKeyboardFocus();
    CGUIContainer3::OnDeactivate();
}

} // namespace DI20
