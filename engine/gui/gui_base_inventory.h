// The base of the panels that show objects of a level frame (the inventory, the character box and
// the hidden-object list): the frame they show, held with a reference and listened to, and the
// on-empty messages posted once when the content becomes empty after having been non-empty.
//
// Record block (version 3): int32 version | v>=3 u8 on-empty pending, int32 presence + the on-empty
// message array.
#pragma once

#include "engine/events/scene_api.h"
#include "engine/gui/gui_control.h"

namespace DI20 {

class CGLevel;

class CGUIBaseInventory3 : public CGUIControl3, public IGCmdListener {
public:
    CGUIBaseInventory3();

    const CGParamTable* GetParamTable() override;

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

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) override;
    void CopyFrom(const CGUIControl3* other) override;
    void RecalcLayout() override = 0;

protected:
    ~CGUIBaseInventory3() override;

    // Posts the array from the panel while the panel, its manager and the array are held (a
    // handler may close the window); false when the panel was cleared meanwhile.
    bool PostArray(CGUIMessageArray* messages);
    // The frame with the listener removed, released; nothing without one.
    void DropLevelFrame();

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGLevelFrame* m_pLevelFrame = nullptr; // counted
    bool m_blOnEmptyPending = false;
    CGUIMessageArray* m_pOnEmptyMsgArray = nullptr; // counted
    // Bumped by Clear: a pass that posts stops when the panel was cleared meanwhile.
    uint32_t m_nPanelClears = 0;
};

// The CRC-32 of the object's ID as the content signatures add it.
uint32_t GUIObjectIDHash(CGLevelObject* object);

} // namespace DI20
