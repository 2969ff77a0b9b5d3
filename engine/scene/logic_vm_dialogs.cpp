// Modal dialogs of the VM: a text chosen from the level's strings is shown in a balloon cloned from
// a class-29 template into the current frame, or sent to the black message bar when there is no
// balloon template, and its voice is started. The text hint has a balloon of its own.
#include "engine/core/random.h"
#include "engine/events/chanel_data.h"
#include "engine/events/events_rules.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/balloon_dialog.h"
#include "engine/objects/black_bar_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"

namespace DI20 {

namespace {

constexpr const char16_t* kTextHintTemplate = u"blmsg_DefTextHint";
constexpr const char16_t* kTextHintDialogId = u"blmsg_DefTextHintDialog";

// prefix followed by a draw below count ("%d"), when count > 0.
bool DrawVariant(CGString& out, const char16_t* prefix, int32_t count) {
    if (count <= 0) return false;
    out.Assign(prefix);
    out.AppendInt(RandomValue() % count);
    return true;
}

// The integer value of id followed by suffix in the level's strings.
int32_t LocIntWithSuffix(CGLevel* level, const char16_t* id, const char16_t* suffix) {
    CGString key;
    key.Assign(id);
    key.Append(suffix);
    return level->GetLocInt(key.GetText());
}

// What a balloon is dressed with before it joins the current frame.
struct SBalloonSetup {
    const char16_t* id = nullptr; // null: keeps the clone's own id
    const char16_t* text = nullptr;
    CGVec3 pos;
    bool byAppendix = false;
    const char16_t* onCloseVar = nullptr;
    const CGRect* screen = nullptr; // null: not kept inside
};

// Moves object back inside screen when its world rectangle crosses an edge.
void KeepInside(CGLevelObject* object, const CGRect& screen) {
    CGRect r{};
    if (!object->GetBoundingRect(&r, true)) return;
    float dx = 0.0f;
    float dy = 0.0f;
    if (r.left < screen.left) {
        dx = screen.left - r.left;
    } else if (r.right > screen.right) {
        dx = screen.right - r.right;
    }
    if (r.top < screen.top) {
        dy = screen.top - r.top;
    } else if (r.bottom > screen.bottom) {
        dy = screen.bottom - r.bottom;
    }
    if (dx == 0.0f && dy == 0.0f) return;
    CGVec3 pos;
    object->GetPos(pos);
    object->SetPos(pos.x + dx, pos.y + dy, pos.z);
}

// Clones the balloon template into frame after closing the frame's balloons; added tells whether
// the frame took the clone. False when the template offers no balloon or cannot be cloned.
bool ShowBalloon(CGLevelObject* tmpl, CGLevelFrame* frame, const SBalloonSetup& setup, bool& added) {
    auto* templateBalloon = dynamic_cast<IGBalloonDialog*>(tmpl);
    if (!templateBalloon) return false;
    auto clone = TRefPtr<CGLevelObject>::Adopt(tmpl->Clone());
    auto* balloon = dynamic_cast<IGBalloonDialog*>(clone.Get());
    if (!balloon) return false;
    if (setup.id && *setup.id) clone->SetID(setup.id);
    balloon->SetLocID(setup.text);
    balloon->SetText(setup.text);
    if (!templateBalloon->IsModalDialogPosByTemplate()) {
        if (setup.byAppendix) {
            balloon->PlaceNearPoint(setup.pos.x, setup.pos.y);
        } else {
            clone->SetPos(setup.pos.x, setup.pos.y, 0.0f);
        }
    }
    balloon->SetOnCloseVarName(setup.onCloseVar ? setup.onCloseVar : u"");
    balloon->SetModal();
    // Hidden and shown again, so that its appearance runs.
    clone->ChangeFlags(0, EGLevObjFlags_Visible);
    clone->ChangeFlags(EGLevObjFlags_Visible, 0);
    if (setup.screen) KeepInside(clone.Get(), *setup.screen);
    frame->CloseModalDialogs();
    added = frame->AddChild(clone.Get());
    return true;
}

} // namespace

bool CGLogicVM::ShowModalDialog(const char16_t* textId, const char16_t* templateName, const CGVec3& pos,
                                const char16_t* onCloseVar, bool dragMessage, bool posByAppendix,
                                const char16_t* dialogId) {
    CGLevel* level = PeekLevel();
    const bool idGiven = textId && *textId;
    CGString text;
    // The id whose voice is started: the given one, or the default or variant id chosen for it.
    CGString voiceId;
    if (level) {
        if (idGiven) voiceId.Assign(textId);
        const char16_t* found = idGiven ? level->FindLocString(textId) : nullptr;
        if (found) {
            text.Assign(found);
        } else {
            CGString chosen;
            bool drawn = false;
            if (dragMessage) {
                if (idGiven) {
                    CGString prefix;
                    prefix.Assign(textId);
                    prefix.Append(u"_");
                    drawn = DrawVariant(chosen, prefix.GetText(), LocIntWithSuffix(level, textId, u"_count"));
                }
                if (!drawn)
                    drawn = DrawVariant(chosen, u"def_dlg_drag_", level->GetLocInt(u"def_dlg_drag_count"));
            } else {
                drawn = DrawVariant(chosen, u"def_dlg_click_", level->GetLocInt(u"def_dlg_click_count"));
            }
            if (drawn) {
                text.Assign(level->GetLocString(chosen.GetText()));
                voiceId.Assign(chosen);
            }
        }
    }

    bool result = false;
    if (text.HasText() && m_pTemplatesFrame && m_pCurrentFrame) {
        TRefPtr<CGLevelObject> tmpl =
            TRefPtr<CGLevelObject>::Adopt(FindSystemObject(EGLevObjCLSID_BalonMsg, 0, templateName));
        SBalloonSetup setup;
        setup.id = dialogId;
        setup.text = text.GetText();
        setup.pos = pos;
        setup.byAppendix = posByAppendix;
        setup.onCloseVar = onCloseVar;
        setup.screen = &level->GetScreenRect();
        if (!tmpl || !ShowBalloon(tmpl.Get(), m_pCurrentFrame.Get(), setup, result)) {
            // No balloon: the text goes to the black message bar.
            TRefPtr<CGLevelObject> bar = TRefPtr<CGLevelObject>::Adopt(
                FindSystemObject(EGLevObjCLSID_SendMsgToBlackBar, 0, templateName));
            auto* sender = dynamic_cast<CGSendMsgToBlackBarLevelObject*>(bar.Get());
            if (auto event = TRefPtr<CGChanelDataEvent>::Adopt(sender ? sender->GetChanelData() : nullptr)) {
                event->SetProcessed(false);
                CGChanelData* packet = event->GetChanelData();
                if (packet && packet->GetKind() == EGCDK_CmdString)
                    static_cast<CGCmdStringChanelData*>(packet)->m_strCmd.Assign(text);
                result = SendEvent(event.Get(), m_pCurrentFrame.Get());
            }
        }
    }

    if (m_pRootFrame && voiceId.HasText()) {
        auto sound = TRefPtr<CGSndManager>::Adopt(m_pRootFrame->GetSoundManager());
        result = sound && sound->PlayVoice(voiceId.GetText());
    }
    return result;
}

bool CGLogicVM::ShowTextHintDialog(const char16_t* textId, float x, float y) {
    CGLevel* level = PeekLevel();
    const char16_t* text = level ? level->GetLocString(textId) : textId;
    if (!text || !*text || !m_pTemplatesFrame || !m_pCurrentFrame) return false;
    TRefPtr<CGLevelObject> tmpl =
        TRefPtr<CGLevelObject>::Adopt(FindSystemObject(EGLevObjCLSID_BalonMsg, 0, kTextHintTemplate));
    if (!tmpl) return false;
    SBalloonSetup setup;
    setup.id = kTextHintDialogId;
    setup.text = text;
    setup.pos = CGVec3{x, y, 0.0f};
    bool added = false;
    ShowBalloon(tmpl.Get(), m_pCurrentFrame.Get(), setup, added);
    return false;
}

} // namespace DI20
