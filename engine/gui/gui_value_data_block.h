// A data block that carries one int32 beside the common part: the content signature of the
// inventory, hidden-object and target lists, or a lever's state. Record: the common block record,
// then int32 version 1 and the int32 value.
#pragma once

#include "engine/gui/gui_data_block.h"

namespace DI20 {

class CGUIValueDataBlock : public CGUIControlDataBlock {
public:
    explicit CGUIValueDataBlock(int32_t kind) : CGUIControlDataBlock(kind) {}

    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    int32_t m_nData = 0;
};

// Kind 4: the inventory panel's content signature.
class CGUIInventoryDataBlock : public CGUIValueDataBlock {
public:
    CGUIInventoryDataBlock() : CGUIValueDataBlock(GUI_BLOCK_INVENTORY) {}
};

} // namespace DI20
