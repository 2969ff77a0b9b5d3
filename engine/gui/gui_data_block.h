// Control data blocks: small snapshots of a control's run-time state that a saved game keeps for
// the in-game screens. A window asks its tree for blocks (CreateDataBlock), the game writes the
// block tree, and on loading reads it back and applies it to the window, which passes each child
// block to the child of the same ID. Blocks are plain owned objects: the creator deletes the root,
// which deletes its children.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// Block kinds.
enum : int32_t {
    GUI_BLOCK_CONTROL = 0,
    GUI_BLOCK_FILL_BUTTON = 1,
    GUI_BLOCK_BUTTON = 2,
    GUI_BLOCK_CONTAINER = 3,
    GUI_BLOCK_INVENTORY = 4,
    GUI_BLOCK_ISPY_LIST = 5,
    GUI_BLOCK_TARGET_LIST = 6,
    GUI_BLOCK_TAB_CONTROL = 7,
    GUI_BLOCK_HIDE_PANEL = 8,
    GUI_BLOCK_LEVER = 9,
    GUI_BLOCK_STATIC_TEXT = 10,
    GUI_BLOCK_KIND_COUNT = 11,
};

// The base block: kind, ID of the control it was taken from and the control's GUI flags. Record:
// int32 kind, int32 version 1, int32 value, the ID.
class CGUIControlDataBlock {
public:
    explicit CGUIControlDataBlock(int32_t kind = GUI_BLOCK_CONTROL) : m_nKind(kind) {}
    virtual ~CGUIControlDataBlock() = default;
    CGUIControlDataBlock(const CGUIControlDataBlock&) = delete;
    CGUIControlDataBlock& operator=(const CGUIControlDataBlock&) = delete;

    // The whole record, kind first; false when the file is not open.
    virtual bool Save(CGFile& file);
    // The record after its kind (read by ReadGUIDataBlock).
    virtual bool Load(CGFile& file);

    int32_t GetKind() const { return m_nKind; }

    CGString m_strID;
    int32_t m_nValue = 0;

protected:
    int32_t m_nKind;
};

// Kind 3 (and the base of kinds 7 and 8): the base block, then int32 count and the child blocks.
class CGUIContainerDataBlock : public CGUIControlDataBlock {
public:
    explicit CGUIContainerDataBlock(int32_t kind = GUI_BLOCK_CONTAINER);
    ~CGUIContainerDataBlock() override;

    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    int32_t GetChildCount() const { return static_cast<int32_t>(m_arrChildren.GetCount()); }
    CGUIControlDataBlock* GetChild(int32_t index) const {
        return index >= 0 ? m_arrChildren.GetAt(static_cast<uint32_t>(index)) : nullptr;
    }
    // Takes the block over (deleted with this one); false for null.
    bool AddChild(CGUIControlDataBlock* block);

protected:
    TObjectArray<CGUIControlDataBlock> m_arrChildren;
};

using GUIDataBlockCreateFunc = CGUIControlDataBlock* (*)();

// Registers (or with null unregisters) the creator of a kind; false outside 0-10. Kinds 0 and 3
// are registered by RegisterGUIControlClasses.
bool RegisterGUIDataBlockKind(int32_t kind, GUIDataBlockCreateFunc create);
// A new block of a registered kind, or null.
CGUIControlDataBlock* CreateGUIDataBlock(int32_t kind);
// Reads a block record (kind first): a new block, or null with a log line for an unregistered
// kind, a cut record or blocks nested deeper than 32.
CGUIControlDataBlock* ReadGUIDataBlock(CGFile& file);

} // namespace DI20
