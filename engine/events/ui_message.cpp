#include "engine/events/ui_message.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

#include <new>

namespace DI20 {

void CGUIMessage3CPI::CopyFrom(const CGUIMessage3CPI* source) {
    if (!source || source == this) return;
    m_msg.m_nMsgID = source->m_msg.m_nMsgID;
    m_msg.m_nSysCmdID = source->m_msg.m_nSysCmdID;
    m_msg.m_nFlags = source->m_msg.m_nFlags;
    m_msg.m_strCtrlID.Assign(source->m_msg.m_strCtrlID);
    m_msg.m_strUserCmdID.Assign(source->m_msg.m_strUserCmdID);
}

CGUIMessageArray::CGUIMessageArray() {
    m_arrMessages.SetGrowStep(8);
}

CGUIMessageArray::~CGUIMessageArray() = default;

CGUIMessageRecord* CGUIMessageArray::GetMessage(int32_t index) const {
    CGUIMessage3CPI* m = GetMessageObject(index);
    return m ? &m->m_msg : nullptr;
}

CGUIMessage3CPI* CGUIMessageArray::GetMessageObject(int32_t index) const {
    return index >= 0 ? m_arrMessages.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGUIMessageArray::AppendMessage(CGUIMessage3CPI* message) {
    return message && m_arrMessages.AppendRef(message);
}

void CGUIMessageArray::Clear() {
    m_arrMessages.ReleaseItems();
}

bool CGUIMessageArray::CopyFrom(const CGUIMessageArray* other) {
    if (other == this) return true;
    Clear();
    if (!other) return false;
    for (uint32_t i = 0; i < other->m_arrMessages.GetCount(); ++i) {
        CGUIMessage3CPI* copy = new (std::nothrow) CGUIMessage3CPI;
        if (!copy) return false;
        copy->CopyFrom(other->m_arrMessages.GetAt(i));
        m_arrMessages.AppendRef(copy);
        copy->Release();
    }
    return true;
}

bool CGUIMessageArray::Save(CGFile& file) const {
    CGRecordWriter w(file, u"CGUIMessageArray::Save");
    w.WriteInt32(1);
    const uint32_t n = m_arrMessages.GetCount();
    w.WriteInt32(static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n && w.Ok(); ++i) {
        const CGUIMessageRecord& m = m_arrMessages.GetAt(i)->m_msg;
        w.WriteInt32(m.m_nMsgID);
        w.WriteInt32(m.m_nSysCmdID);
        w.WriteInt32(m.m_nFlags);
        w.WriteString(m.m_strCtrlID);
        w.WriteString(m.m_strUserCmdID);
    }
    return w.Ok();
}

bool CGUIMessageArray::Load(CGFile& file) {
    CGRecordReader r(file, u"CGUIMessageArray::Load");
    r.ReadInt32(); // version, any value
    // A message is at least three numbers and two string counts.
    const int32_t n = r.ReadCount(20);
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        CGUIMessage3CPI* m = new (std::nothrow) CGUIMessage3CPI;
        if (!m) {
            r.Fail(u"out of memory");
            break;
        }
        m->m_msg.m_nMsgID = r.ReadInt32();
        m->m_msg.m_nSysCmdID = r.ReadInt32();
        m->m_msg.m_nFlags = r.ReadInt32();
        r.ReadString(m->m_msg.m_strCtrlID);
        r.ReadString(m->m_msg.m_strUserCmdID);
        if (r.Ok()) m_arrMessages.AppendRef(m);
        m->Release();
    }
    return r.Ok();
}

} // namespace DI20
