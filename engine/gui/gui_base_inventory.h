// The base of the panels that show objects of a level frame (the inventory, the character box and
// the hidden-object list): the frame they show, held with a reference and listened to, and the
// on-empty messages posted once when the content becomes empty after having been non-empty.
//
// Record block (version 3): int32 version | v>=3 u8 on-empty pending, int32 presence + the on-empty
// message array. A panel built with a data-block kind keeps its content signature in that block.
#pragma once

#include "engine/events/scene_api.h"
#include "engine/gui/gui_control.h"

namespace DI20 {

class CGLevel;

class CGUIBaseInventory3 : public CGUIControl3, public IGCmdListener {
public:
    // signatureBlockKind: the data-block kind that keeps the content signature, or 0 (the control
    // block) for none.
    explicit CGUIBaseInventory3(int32_t signatureBlockKind = 0);

    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The frame shown, with a new reference; null when none.
    virtual CGLevelFrame* GetLevelFrame();
    CGLevelFrame* PeekLevelFrame() const { return m_pLevelFrame; }
    // Stops listening to the frame held before and releases it; holds the new one and listens to
    // it. Null leaves the panel without a frame.
    void SetLevelFrame(CGLevelFrame* frame) override;

    // The on-empty messages, when the content has been non-empty since they were last posted.
    void PostOnEmpty();
    bool IsOnEmptyPending() const { return m_blOnEmptyPending; }
    CGUIMessageArray* PeekOnEmptyArray() const { return m_pOnEmptyMsgArray; }

    // The frame's level, borrowed; null without one.
    CGLevel* PeekFrameLevel() const;
    uint32_t GetSignature() const { return m_dwSignature; }
    void SetSignature(uint32_t signature) { m_dwSignature = signature; }

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) override;
    void CopyFrom(const CGUIControl3* other) override;
    void RecalcLayout() override = 0;
    // A visible panel lays its content out again (RecalcLayout) before the control's update; the
    // update is skipped when that cleared the panel.
    void Update(float seconds) override;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;

protected:
    ~CGUIBaseInventory3() override;

    // Posts the array from the panel while the panel, its manager and the array are held (a
    // handler may close the window); false when the panel was cleared meanwhile.
    bool PostArray(CGUIMessageArray* messages);
    // The frame with the listener removed, released; nothing without one.
    void DropLevelFrame();
    // Shown or fading, not carried by a flight, visible in the game mode.
    static bool IsDrawableObject(CGLevelObject* object);
    // A new content sum: false when it equals the stored signature. Otherwise the signature takes
    // it and the on-empty flag is set (sum not 0) or the on-empty messages posted (sum 0); false
    // also when that cleared the panel.
    bool TakeSignature(uint32_t sum);
    // The frame's handler of the same kind, when the hit code has flag 1 and a frame is held: the
    // code with flag 2; else the code unchanged.
    int32_t ForwardToFrame(int32_t code, bool (CGLevelFrame::*call)(float, float, uint32_t), float x, float y,
                           uint32_t keys);
    // The cursor over the panel: the drag cursor when the object under the mouse may be dragged,
    // else the control's own cursor when it names one (both answer 4); else 0.
    int32_t ShowPanelCursor(bool draggable);
    // The frame's topmost visible object under the point while no object rides the cursor, with a
    // new reference; null otherwise.
    CGLevelObject* PickFreeObject(float x, float y);
    // The left press for the frame; one it does not handle gives the object on the mouse cursor
    // back.
    int32_t PressFrame(int32_t code, float x, float y, uint32_t keys);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGLevelFrame> m_pLevelFrame;
    bool m_blOnEmptyPending = false;
    TRefPtr<CGUIMessageArray> m_pOnEmptyMsgArray;
    uint32_t m_dwSignature = 0;
    int32_t m_nSignatureBlockKind;
    // Bumped by Clear: a pass that posts stops when the panel was cleared meanwhile.
    uint32_t m_nPanelClears = 0;
};

// The CRC-32 of the object's ID as the content signatures add it.
uint32_t GUIObjectIDHash(CGLevelObject* object);

} // namespace DI20
