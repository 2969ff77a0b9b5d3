// A data block that carries one int32 beside the common part: a lever's state, a list's content
// signature. Record: the common data-block record, then int32 version 1 and the value.
#pragma once

#include "engine/gui/gui_data_block.h"

namespace DI20 {

class CGUIControl3;

class CGUIValueDataBlock : public CGUIControlDataBlock {
public:
    explicit CGUIValueDataBlock(int32_t kind) : CGUIControlDataBlock(kind) {}

    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    int32_t m_nStoredValue = 0;
};

// StoreDataBlock of a control that keeps one value: the control's common part, then the value into
// a block of the kind (a block of another kind gets the common part only); false for a null block.
bool StoreValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, int32_t value);
// ApplyDataBlock of a control that keeps one value: false, nothing applied, for a null block or one
// of another kind; else the control's common part, then the block's value.
bool ApplyValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, int32_t& value);
// The same for an unsigned value (a content signature), kept bit for bit in the int32.
bool StoreValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, uint32_t value);
bool ApplyValueDataBlock(CGUIControl3* control, CGUIControlDataBlock* block, int32_t kind, uint32_t& value);

// Kind 9: the lever's current state.
class CGUILeverDataBlock : public CGUIValueDataBlock {
public:
    CGUILeverDataBlock() : CGUIValueDataBlock(GUI_BLOCK_LEVER) {}
};

} // namespace DI20
