/*
 * Sets the target entry's state and writes and reads its record.
 */
#include "engine/scene/target_string.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

namespace DI20 {

void CGTargetString::SetState(int32_t state) {
    m_nState = state;
    // Other states leave the display value untouched.
    if (state == 1) {
        m_fDisplayValue = 1.0f;
    } else if (state == 2) {
        m_fDisplayValue = 0.0f;
    }
}

bool CGTargetString::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGTargetString::Save");
    w.WriteInt32(2);
    w.WriteInt32(m_nState);
    w.WriteFloat(m_fDisplayValue);
    w.WriteString(m_strId);
    w.WriteInt32(m_nAge);
    return w.Ok();
}

bool CGTargetString::Load(CGFile& file) {
    CGRecordReader r(file, u"CGTargetString::Load");
    // ReadVersion fails for a version above 2; a version 1 record has no age, which then reads as
    // 0.
    const int32_t version = r.ReadVersion(2);
    const int32_t state = r.ReadInt32();
    const float display = r.ReadFloat();
    CGString id;
    r.ReadString(id);
    const int32_t age = version >= 2 ? r.ReadInt32() : 0;
    // Every field is read into locals first, so a failed read leaves the entry unchanged.
    if (r.Failed()) return false;
    m_nState = state;
    m_fDisplayValue = display;
    m_strId.Assign(id.GetText());
    m_nAge = age;
    return true;
}

} // namespace DI20
