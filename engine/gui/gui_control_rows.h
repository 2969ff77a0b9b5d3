// Property rows that several controls share: a read-only message-array row, a geometry row, a
// picture file row, the label rows, the packet rows of the push button and the fill button, and
// the runs of rows that several tables list alike (state text colours, command ids, the command).
#pragma once

#include "engine/core/param_rows.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_button_base.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry_r.h"

#include <functional>

namespace DI20 {

// A message-array row, read only (the array is edited in place): Peek is the control's accessor.
template <auto Peek>
constexpr CGParamRow GUIMessageArrayRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption).ObjectClass(0x718).Get([](CEditParams* self, void* out) {
        using Control = typename param_rows_detail::TMemberOf<decltype(Peek)>::Class;
        *static_cast<CEditParams**>(out) = (static_cast<Control*>(self)->*Peek)();
    });
}

// A geometry row (class 768): the owner's Peek(Args...) reads it and Set(Args..., geometry) stores
// it (Set may be a function taking the owner first); anything but a geometry is refused, null
// clears the slot.
template <auto Peek, auto Set, auto... Args>
constexpr CGParamRow GUIGeometryRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(Peek)>::Class;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = (static_cast<Owner*>(self)->*Peek)(Args...);
        })
        .Set([](CEditParams* self, const void* value) {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(object);
            if (object && !geometry) return false;
            std::invoke(Set, static_cast<Owner*>(self), Args..., geometry);
            return true;
        });
}

// A picture file-name row (member M, picture filter): a new name is stored and the owner's Reload
// loads the picture again.
template <auto M, auto Reload>
constexpr CGParamRow GUIPictureFileRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    return ParamRow(name, EPT_FILE_NAME, caption)
        .Member<M>()
        .Filter(kGUIPictureFilter)
        .Set([](CEditParams* self, const void* value) {
            auto* owner = static_cast<Owner*>(self);
            (owner->*M).Assign(*static_cast<const CGString*>(value));
            (owner->*Reload)();
            return true;
        });
}

// "blStaticText_enable": the owner's EnableText makes or drops its label.
template <class Owner>
constexpr CGParamRow GUITextEnableRow() {
    return ParamRow(u"blStaticText_enable", EPT_BOOL, u"Text enable")
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = static_cast<Owner*>(self)->PeekStaticText() != nullptr;
        })
        .Set([](CEditParams* self, const void* value) {
            static_cast<Owner*>(self)->EnableText(*static_cast<const bool*>(value));
            return true;
        });
}

// "m_pStaticText": the owner's label itself.
template <class Owner>
constexpr CGParamRow GUITextRow() {
    return ParamRow(u"m_pStaticText", EPT_OBJECT, u"Text params")
        .ObjectClass(1795)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<Owner*>(self)->PeekStaticText();
        });
}

namespace gui_button_rows {

inline CGUIButtonBase3* Self(CEditParams* self) {
    return static_cast<CGUIButtonBase3*>(self);
}

// "cmd_del_chanel": drops the packet.
constexpr CGParamRow DeleteChanelRow() {
    return ParamRow(u"cmd_del_chanel", EPT_COMMAND, u"Delete ChanelData")
        .Set([](CEditParams* self, const void*) {
            Self(self)->SetChanelCmd(nullptr);
            return true;
        });
}

// "m_pChanelCmd": the packet; anything but a packet is refused.
constexpr CGParamRow ChanelCmdRow() {
    return ChanelDataRow<&CGUIButtonBase3::PeekChanelCmd, &CGUIButtonBase3::SetChanelCmd>(
        u"m_pChanelCmd", u"Command Chanel Data", 0);
}

} // namespace gui_button_rows

} // namespace DI20

// Row runs that several control tables list alike, for a control class C: the text colours of the
// four states (push button, fill button, check box), the command ids a click sends (the same three)
// and the command's channel packet and message array (push and fill button, C a button).
// clang-format off
#define DI20_GUI_STATE_TEXT_COLOR_ROWS(C) \
    ParamRow(u"m_dwTextColorN", EPT_COLOR, u"TextColor Normal").Member<&C::m_dwTextColorN>(), \
    ParamRow(u"m_dwTextColorMO", EPT_COLOR, u"TextColor MouseOver").Member<&C::m_dwTextColorMO>(), \
    ParamRow(u"m_dwTextColorMC", EPT_COLOR, u"TextColor MouseClick").Member<&C::m_dwTextColorMC>(), \
    ParamRow(u"m_dwTextColorDis", EPT_COLOR, u"TextColor Disabled").Member<&C::m_dwTextColorDis>()
#define DI20_GUI_COMMAND_ID_ROWS(C) \
    ParamRow(u"m_nSysCmdID", EPT_ENUM, u"System Command ID") \
        .Member<&C::m_nSysCmdID>() \
        .Enum(g_szGUISysCommandNames, g_nGUISysCommandValues), \
    ParamRow(u"m_strUserCmdID", EPT_STRING, u"User Command ID").Member<&C::m_strUserCmdID>()
#define DI20_GUI_BUTTON_CHANEL_ROWS(C) \
    ParamRow(u"m_strChanelID", EPT_STRING, u"Command ChanelID").Member<&C::m_strChanelID>(), \
    gui_button_rows::DeleteChanelRow(), \
    gui_button_rows::ChanelCmdRow(), \
    GUIMessageArrayRow<&C::PeekOnCmdArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array")
// clang-format on
