/*
 * Implements two invisible wiring controls. The command sender sends its on or off message array
 * through SendList when it gets Command On/Off messages, the "CmdOn"/"CmdOff" command-string
 * packets or editor commands. A per-object depth counter limits how far SendList can re-enter. The
 * message proxy copies its receiver paths, looks each one up through the manager and re-sends
 * every message or packet it gets to them, under the same kind of depth limit. Both write a
 * versioned block after the base record; the proxy's version 2 adds the list of extra receivers.
 */
#include "engine/gui/gui_cmd_sender.h"

#include "engine/core/core_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"

#include <string>
#include <vector>

namespace DI20 {

namespace {

constexpr int32_t kSenderVersion = 1;
constexpr int32_t kProxyVersion = 2;
// Used by both the editor row and SetParam's type check, so both always name the same parameter.
constexpr const char16_t* kReceiverIDName = u"m_strRecieverID";

// These casts hold only because each table's rows are called with an object of the matching class.
CGUICmdSender3* Sender(CEditParams* self) {
    return static_cast<CGUICmdSender3*>(self);
}

CGUIMsgProxy3* Proxy(CEditParams* self) {
    return static_cast<CGUIMsgProxy3*>(self);
}

// A Command or packet for another control (a given ID that is not the control's own).
bool AddressedElsewhere(const CGString& own, const char16_t* ctrlId) {
    // A null ID counts as addressed to this control.
    return ctrlId && own.Compare(ctrlId) != 0;
}

void LogTooDeep(const char16_t* method, const CGString& id) {
    // For an ID such as "cmd_x" this logs "\"cmd_x\" is already 16 levels deep in its own sending;
    // the nested one is dropped" as a failure of method.
    CGString step;
    step.Append(u"\"");
    step.Append(id.GetText());
    step.Append(u"\" is already ");
    step.AppendInt(kGUIMaxSendNesting);
    step.Append(u" levels deep in its own sending; the nested one is dropped");
    CoreLogFailure(method, step.GetText());
}

} // namespace

// ---- Command sender ----

constinit const CGParamRow CGUICmdSender3::s_paramRows[] = {
    ParamSection(u"CmdSender properties"),
    GUIMessageArrayRow<&CGUICmdSender3::PeekOnArray>(u"m_pOnCmdOnMsgArray", u"Command On"),
    ParamRow(u"m_cmdOn", EPT_COMMAND, u"Command On").Set([](CEditParams* self, const void*) {
        // Editor command rows run the action and ignore the value passed.
        Sender(self)->SendOn();
        return true;
    }),
    GUIMessageArrayRow<&CGUICmdSender3::PeekOffArray>(u"m_pOnCmdOffMsgArray", u"Command Off"),
    ParamRow(u"m_cmdOff", EPT_COMMAND, u"Command Off").Set([](CEditParams* self, const void*) {
        Sender(self)->SendOff();
        return true;
    }),
    ParamRow(u"m_cmdCopyOnToOff", EPT_COMMAND, u"Copy On To Off").Set([](CEditParams* self, const void*) {
        Sender(self)->CopyOnToOff();
        return true;
    }),
    ParamSectionEnd(u"__CmdSender properties"),
};
constinit const CGParamTable CGUICmdSender3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUICmdSender3::CGUICmdSender3() {
    m_nCLSID = 25;
    m_strID.Append(u"cmd_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_vPos.z = -10000.0f;
    m_pOnCmdOnMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnCmdOffMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUICmdSender3::~CGUICmdSender3() {
    CGUICmdSender3::Clear();
}

void CGUICmdSender3::Clear() {
    // The arrays' contents are emptied before the references are dropped, so anything else holding
    // the same arrays sees them empty too.
    if (m_pOnCmdOnMsgArray) m_pOnCmdOnMsgArray->Clear();
    if (m_pOnCmdOffMsgArray) m_pOnCmdOffMsgArray->Clear();
    m_pOnCmdOnMsgArray = nullptr;
    m_pOnCmdOffMsgArray = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUICmdSender3::Clone() {
    return CloneGUIControl(this);
}

void CGUICmdSender3::CopyFrom(const CGUIControl3* other) {
    const auto* sender = CopyGUIBaseFrom<CGUIControl3>(this, other, kAnyGUIClassID);
    if (!sender) return;
    CopyGUIMessageArray(m_pOnCmdOnMsgArray, sender->m_pOnCmdOnMsgArray);
    CopyGUIMessageArray(m_pOnCmdOffMsgArray, sender->m_pOnCmdOffMsgArray);
}

void CGUICmdSender3::CopyOnToOff() {
    // Does nothing unless both arrays exist.
    if (m_pOnCmdOnMsgArray && m_pOnCmdOffMsgArray) m_pOnCmdOffMsgArray->CopyFrom(m_pOnCmdOnMsgArray);
}

bool CGUICmdSender3::SendList(CGUIMessageArray* messages, const char16_t* method) {
    // A null list sends nothing.
    if (!messages) return false;
    // The scope lives inside the reference that keeps this sender (and its counter) alive.
    TRefPtr<CGUICmdSender3> keep(this);
    // The scope counts this call into m_nSendDepth and undoes it on exit. A list that sends
    // Command On to its own sender re-enters here once per level until TooDeep stops it; that call
    // logs and returns false.
    const CNestingScope depth(m_nSendDepth, kGUIMaxSendNesting);
    if (depth.TooDeep()) {
        LogTooDeep(method, m_strID);
        return false;
    }
    // The manager and the list are held for the whole send, so a handler that replaces the list or
    // releases the manager cannot free either while SendAll walks them.
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUIMessageArray> held(messages);
    // SendAll's result is what SendOn, SendOff and the interface methods return.
    return SendAll(held.Get(), this);
}

bool CGUICmdSender3::SendOn() {
    return SendList(m_pOnCmdOnMsgArray, u"CGUICmdSender3::SendOn");
}

bool CGUICmdSender3::SendOff() {
    return SendList(m_pOnCmdOffMsgArray, u"CGUICmdSender3::SendOff");
}

bool CGUICmdSender3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                   const char16_t* userCmd, int32_t flags) {
    if (AddressedElsewhere(m_strID, ctrlId)) return false;
    // Command On and Off are consumed even when their list sends nothing; other messages go to the
    // base control.
    if (msgId == c_nGUIMsg3_Command && sysCmd == GUISC_CommandOn) {
        SendOn();
        return true;
    }
    if (msgId == c_nGUIMsg3_Command && sysCmd == GUISC_CommandOff) {
        SendOff();
        return true;
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

bool CGUICmdSender3::OnChannelData(CGChanelData* packet) {
    // Only command-string packets are handled; a null packet or any other kind is declined.
    if (!packet || packet->GetKind() != EGCDK_CmdString) return false;
    TRefPtr<CGChanelData> held(packet);
    const CGString& command = static_cast<CGCmdStringChanelData*>(packet)->m_strCmd;
    // The text must equal "CmdOn" or "CmdOff". Any other command string is still reported as
    // handled.
    if (command.Compare(u"CmdOn") == 0) {
        SendOn();
    } else if (command.Compare(u"CmdOff") == 0) {
        SendOff();
    }
    return true;
}

bool CGUICmdSender3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUICmdSender3::Save");
    w.WriteInt32(kSenderVersion);
    WriteGUIMessageArray(w, file, m_pOnCmdOnMsgArray);
    WriteGUIMessageArray(w, file, m_pOnCmdOffMsgArray);
    return w.Ok();
}

bool CGUICmdSender3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUICmdSender3::Load");
    // Only version 1 exists, so the value is read and not checked.
    r.ReadInt32(); // version 1
    if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdOnMsgArray);
    if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdOffMsgArray);
    return r.Ok();
}

// ---- Message proxy ----

constinit const CGParamRow CGUIMsgProxy3::s_paramRows[] = {
    ParamSection(u"MsgProxy properties"),
    ParamRow(kReceiverIDName, EPT_STRING, u"Reciever ID").Member<&CGUIMsgProxy3::m_strRecieverID>(),
    ParamRow(u"m_arrStrRecieversID", EPT_STRING_LIST, u"Recievers ID").Get([](CEditParams* self, void* out) {
        *static_cast<CGStringArray**>(out) = &Proxy(self)->m_arrStrRecieversID;
    }),
    ParamSectionEnd(u"__MsgProxy properties"),
};
constinit const CGParamTable CGUIMsgProxy3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

bool CGUIMsgProxy3::SetParam(const char16_t* name, const CEditParamValue& value) {
    // The first receiver takes a string; values of other types are taken and ignored.
    if (ParamNamesEqual(name, kReceiverIDName) && value.m_nType != EPT_STRING) return true;
    return CGUIControl3::SetParam(name, value);
}

CGUIMsgProxy3::CGUIMsgProxy3() {
    m_nCLSID = 31;
    m_strID.Append(u"proxy_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_vPos.z = -11000.0f;
    m_arrStrRecieversID.SetGrowStep(8);
}

CGUIMsgProxy3::~CGUIMsgProxy3() {
    CGUIMsgProxy3::Clear();
}

void CGUIMsgProxy3::Clear() {
    m_arrStrRecieversID.Clear();
    CGUIControl3::Clear();
}

CGUIControl3* CGUIMsgProxy3::Clone() {
    return CloneGUIControl(this);
}

void CGUIMsgProxy3::CopyFrom(const CGUIControl3* other) {
    const auto* proxy = CopyGUIBaseFrom<CGUIControl3>(this, other, kAnyGUIClassID);
    if (!proxy) return;
    m_strRecieverID.Assign(proxy->m_strRecieverID);
    // Extra receivers are appended to any already in the list. Each non-null path is cloned, and a
    // clone the array refuses is deleted, because the array did not take it.
    for (uint32_t i = 0; i < proxy->m_arrStrRecieversID.GetCount(); ++i) {
        const CGString* path = proxy->m_arrStrRecieversID.GetAt(i);
        CGString* copy = path ? path->Clone() : nullptr;
        if (copy && !m_arrStrRecieversID.AddPointer(copy)) delete copy;
    }
}

template <class F>
bool CGUIMsgProxy3::ForEachReceiver(const char16_t* method, F&& fn) {
    // The proxy is held and its depth counted for the whole forward. Two proxies that address each
    // other bounce between themselves until one reaches kGUIMaxSendNesting and returns false.
    TRefPtr<CGUIMsgProxy3> keep(this);
    const CNestingScope depth(m_nForwardDepth, kGUIMaxSendNesting);
    if (depth.TooDeep()) {
        LogTooDeep(method, m_strID);
        return false;
    }
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // Without a manager no path can be resolved, so nothing is forwarded.
    if (!manager) return false;
    // The paths are copied first: a receiver may change or clear this proxy.
    std::vector<std::u16string> paths;
    // The single receiver ID is always tried first, then the list in order; null list entries are
    // skipped.
    paths.emplace_back(m_strRecieverID.GetText());
    for (uint32_t i = 0; i < m_arrStrRecieversID.GetCount(); ++i) {
        const CGString* path = m_arrStrRecieversID.GetAt(i);
        if (path) paths.emplace_back(path->GetText());
    }
    bool any = false;
    for (const std::u16string& path : paths) {
        // Each receiver is looked up again by its path and held while fn runs; paths that name no
        // control are skipped.
        TRefPtr<CGUIControl3> receiver =
            TRefPtr<CGUIControl3>::Adopt(manager->FindControl(path.c_str(), nullptr));
        // Every receiver is called, even after one has answered true; the result is true when at
        // least one did.
        if (receiver && fn(receiver.Get())) any = true;
    }
    return any;
}

bool CGUIMsgProxy3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                  const char16_t* userCmd, int32_t flags) {
    // Unlike the sender, the proxy forwards every message addressed to it and never passes one to
    // the base control.
    if (AddressedElsewhere(m_strID, ctrlId)) return false;
    CGString user;
    // The user command is copied once, and the same copy goes to every receiver.
    user.Assign(userCmd);
    return ForEachReceiver(u"CGUIMsgProxy3::HandleMessage", [&](CGUIControl3* receiver) {
        CGString id;
        // Each receiver is sent the message under its own ID, so the re-sent message is addressed
        // to the receiver rather than to the proxy.
        id.Assign(receiver->GetID());
        return receiver->SendMessage(id.GetBuffer(), msgId, sysCmd, user.GetBuffer(), flags);
    });
}

bool CGUIMsgProxy3::OnChannelData(CGChanelData* packet) {
    // The packet is held across all receivers and passed on unchecked, even when it is null.
    TRefPtr<CGChanelData> held(packet);
    return ForEachReceiver(u"CGUIMsgProxy3::OnChannelData",
                           [&](CGUIControl3* receiver) { return receiver->OnChannelData(held.Get()); });
}

bool CGUIMsgProxy3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIMsgProxy3::Save");
    // Version 2 layout: the single receiver, a count, then for each entry a presence word followed
    // by the path when present.
    w.WriteInt32(kProxyVersion);
    w.WriteString(m_strRecieverID);
    w.WriteInt32(static_cast<int32_t>(m_arrStrRecieversID.GetCount()));
    // Writing stops once the writer fails, and Ok then reports the failure.
    for (uint32_t i = 0; i < m_arrStrRecieversID.GetCount() && w.Ok(); ++i) {
        const CGString* path = m_arrStrRecieversID.GetAt(i);
        w.WriteBool32(path != nullptr);
        if (path) w.WriteString(*path);
    }
    return w.Ok();
}

bool CGUIMsgProxy3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIMsgProxy3::Load");
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strRecieverID);
    // The list is emptied before reading, so a loaded proxy keeps no earlier extra receivers; a
    // version-1 record leaves it empty.
    m_arrStrRecieversID.Clear();
    if (version == 2) {
        // Each entry is at least its presence word.
        const int32_t count = r.ReadCount(4);
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            // An absent entry adds nothing, so a saved list [a, null, b] reloads as [a, b].
            if (!r.ReadBool32()) continue;
            auto* path = new CGString;
            r.ReadString(*path);
            // On a failed read or a refused add, the string is deleted and the reader is marked
            // failed; the loop then ends on its Ok check.
            if (!r.Ok() || !m_arrStrRecieversID.AddPointer(path)) {
                delete path;
                r.Fail(u"receiver path");
            }
        }
    }
    return r.Ok();
}

} // namespace DI20
