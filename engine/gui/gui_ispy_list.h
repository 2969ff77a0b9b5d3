// The hidden-object list: arranges the names still to be found (text-string objects of the root
// frame, and the children of its text-item containers) in columns inside its area, gives each the
// list's text width, draws them, passes part of the mouse to the frame and posts a message when
// the names or their counters change. It ignores the frame's notifications and follows the frame
// through its per-update layout.
//
// Record: the control block, the base block, then version 2: int32 version | 5 x f32 area | f32
// text width | f32 margin | v>=2 presence word + change message array.
#pragma once

#include "engine/gui/gui_base_inventory.h"
#include "engine/gui/gui_value_data_block.h"

namespace DI20 {

// Kind 5: the list's content signature.
class CGUIISpyListDataBlock : public CGUIValueDataBlock {
public:
    CGUIISpyListDataBlock() : CGUIValueDataBlock(GUI_BLOCK_ISPY_LIST) {}
};

class CGUIISpyList3 : public CGUIBaseInventory3 {
public:
    CGUIISpyList3();

    int32_t GetClassID() override { return 0x713; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    void ArrangeEntries();
    CGUIMessageArray* PeekChangeArray() const { return m_pOnChangeCmdMsgArray; }

    void OnCmd(int32_t code, void* argument) override {
        (void)code;
        (void)argument;
    }
    DI20_GUI_CONTROL_OVERRIDES;
    void RecalcLayout() override { ArrangeEntries(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;

    CGRect m_rcArea{};
    float m_fTextWidth = 0.0f;
    float m_fTextMarginW = 0.0f;

protected:
    ~CGUIISpyList3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    struct SCursor;
    // Lays out the entries of a node (the frame or a container), depth-bounded.
    void ArrangeNode(IGLVCAPI* node, SCursor& cursor, int32_t depth);

    TRefPtr<CGUIMessageArray> m_pOnChangeCmdMsgArray;
};

} // namespace DI20
