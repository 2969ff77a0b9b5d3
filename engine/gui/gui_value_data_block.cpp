#include "engine/gui/gui_value_data_block.h"

#include "engine/core/record_io.h"

namespace DI20 {

namespace {
constexpr int32_t kValueBlockVersion = 1;
}

bool CGUIValueDataBlock::Save(CGFile& file) {
    if (!CGUIControlDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIValueDataBlock::Save");
    w.WriteInt32(kValueBlockVersion);
    w.WriteInt32(m_nData);
    return w.Ok();
}

bool CGUIValueDataBlock::Load(CGFile& file) {
    if (!CGUIControlDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUIValueDataBlock::Load");
    r.ReadVersion(kValueBlockVersion);
    const int32_t value = r.ReadInt32();
    if (!r.Ok()) return false;
    m_nData = value;
    return true;
}

} // namespace DI20
