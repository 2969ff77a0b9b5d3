// The display properties the text message and the balloon share, by the same names, types and
// captions: the rows between their section markers (the balloon adds its own after them).
#pragma once

#include "engine/objects/text_draw.h"
#include "engine/objects/text_message_level_object.h"
#include "engine/render/text_flags.h"

namespace DI20 {
using CGTxtMsg = CGTxtMsgLevelObject;
} // namespace DI20

// clang-format off
#define DI20_TXTMSG_DISPLAY_ROWS \
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGTxtMsg::m_vPos>().Controllable(), \
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGTxtMsg::m_fAlpha>().Controllable(), \
    ParamRow(u"m_fDelayComplete", EPT_FLOAT, u"Delay Complete") \
        .Member<&CGTxtMsg::m_fDelayComplete>() \
        .Set([](CEditParams* self, const void* value) -> bool { \
            auto* message = static_cast<CGTxtMsg*>(self); \
            message->m_fDelayComplete = *static_cast<const float*>(value); \
            message->m_fDelayLeft = message->m_fDelayComplete; \
            return true; \
        }), \
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name") \
        .Member<&CGTxtMsg::m_strFontName>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_strFontName, CGString>), \
    ParamRow(u"m_strLocID", EPT_STRING, u"Loc string") \
        .Member<&CGTxtMsg::m_strLocID>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_strLocID, CGString>), \
    ParamRow(u"m_fTextWidth", EPT_FLOAT, u"Text width") \
        .Member<&CGTxtMsg::m_fTextWidth>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_fTextWidth, float>), \
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGTxtMsg::m_dwFontColor>(), \
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors") \
        .Member<&CGTxtMsg::m_dwFontTextParams>() \
        .Flags(kTextFlagNames, kTextFlagValues) \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_dwFontTextParams, int32_t>), \
    ParamRow(u"m_dwBackColor", EPT_COLOR, u"Back color").Member<&CGTxtMsg::m_dwBackColor>(), \
    ParamRow(u"m_dwBorderColor", EPT_COLOR, u"Border color").Member<&CGTxtMsg::m_dwBorderColor>(), \
    ParamRow(u"m_fBorderMarginH", EPT_FLOAT, u"Horisontal margin") \
        .Member<&CGTxtMsg::m_fBorderMarginH>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_fBorderMarginH, float>), \
    ParamRow(u"m_fBorderMarginV", EPT_FLOAT, u"Verical margin") \
        .Member<&CGTxtMsg::m_fBorderMarginV>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_fBorderMarginV, float>), \
    ParamRow(u"m_fIconMargin", EPT_FLOAT, u"Icon margin") \
        .Member<&CGTxtMsg::m_fIconMargin>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_fIconMargin, float>), \
    ParamRow(u"m_blFullScreenRect", EPT_BOOL, u"Fullscreen rect") \
        .Member<&CGTxtMsg::m_blFullScreenRect>() \
        .Set(&StoreAndRebuildText<CGTxtMsg, &CGTxtMsg::m_blFullScreenRect, bool>) ,
// clang-format on
