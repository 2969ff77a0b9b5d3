#include "engine/gui/gui_value_data_block.h"

#include "engine/core/record_io.h"

namespace DI20 {

namespace {
constexpr int32_t kValueBlockVersion = 1;
} // namespace

bool CGUIValueDataBlock::Save(CGFile& file) {
    if (!CGUIControlDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIValueDataBlock::Save");
    w.WriteInt32(kValueBlockVersion);
    w.WriteInt32(m_nStoredValue);
    return w.Ok();
}

bool CGUIValueDataBlock::Load(CGFile& file) {
    if (!CGUIControlDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUIValueDataBlock::Load");
    r.ReadInt32(); // version, any value
    m_nStoredValue = r.ReadInt32();
    return r.Ok();
}

} // namespace DI20
