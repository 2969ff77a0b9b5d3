/*
 * Gives value data blocks their record and lets a control store or apply one int32 through them.
 * The unsigned overloads cast to int32 and back, so the bits survive unchanged, e.g. 0xFFFFFFFF is
 * stored as -1 and comes back as 0xFFFFFFFF.
 */
#include "engine/gui/gui_value_data_block.h"

#include "engine/core/record_io.h"
#include "engine/gui/gui_control.h"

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

bool StoreValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, int32_t value) {
    // Calls the base control's StoreDataBlock by qualified name, bypassing any override, so only
    // the common part is stored there.
    if (!control->CGUIControl3::StoreDataBlock(block)) return false;
    // The cast relies on blocks of this kind being value blocks.
    if (block->GetKind() == kind) static_cast<CGUIValueDataBlock*>(block)->m_nStoredValue = value;
    return true;
}

bool ApplyValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, int32_t& value) {
    // Unlike storing, applying checks the kind before touching the common part.
    if (!block || block->GetKind() != kind) return false;
    if (!control->CGUIControl3::ApplyDataBlock(block)) return false;
    value = static_cast<CGUIValueDataBlock*>(block)->m_nStoredValue;
    return true;
}

bool StoreValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, uint32_t value) {
    return StoreValueDataBlock(control, block, kind, static_cast<int32_t>(value));
}

bool ApplyValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, uint32_t& value) {
    int32_t stored = 0;
    if (!ApplyValueDataBlock(control, block, kind, stored)) return false;
    value = static_cast<uint32_t>(stored);
    return true;
}

} // namespace DI20
