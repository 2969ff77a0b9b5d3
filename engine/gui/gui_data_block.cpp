/*
 * Saves and loads trees of control data blocks. ReadGUIDataBlock reads a kind, builds a block
 * through the creator registered for that kind and lets the block's Load read the rest. Container
 * blocks read their children by calling ReadGUIDataBlock again. Save writes the kind first and
 * Load starts after it, so a record round-trips only when it is read back through
 * ReadGUIDataBlock. Creators live in one table indexed by kind, filled by
 * RegisterGUIDataBlockKind.
 */
#include "engine/gui/gui_data_block.h"

#include "engine/core/engine_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/core/record_io.h"

#include <new>

namespace DI20 {

namespace {

constexpr int32_t kBlockVersion = 1;
// Applies to the whole chain of nested ReadGUIDataBlock calls, so a container inside a container
// counts as two levels.
constexpr int32_t kMaxBlockNesting = 32;

GUIDataBlockCreateFunc g_arrBlockCreators[GUI_BLOCK_KIND_COUNT] = {};

} // namespace

bool CGUIControlDataBlock::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGUIControlDataBlock::Save");
    w.WriteInt32(m_nKind);
    w.WriteInt32(kBlockVersion);
    w.WriteInt32(m_nValue);
    w.WriteString(m_strID);
    return w.Ok();
}

// The kind was already read by ReadGUIDataBlock, so reading starts at the version, which is read
// but not checked.
bool CGUIControlDataBlock::Load(CGFile& file) {
    CGRecordReader r(file, u"CGUIControlDataBlock::Load");
    r.ReadInt32(); // version, any value
    m_nValue = r.ReadInt32();
    r.ReadString(m_strID);
    return r.Ok();
}

CGUIContainerDataBlock::CGUIContainerDataBlock(int32_t kind) : CGUIControlDataBlock(kind) {
    m_arrChildren.SetGrowStep(8);
}

CGUIContainerDataBlock::~CGUIContainerDataBlock() {
    m_arrChildren.DeleteAll();
}

bool CGUIContainerDataBlock::AddChild(CGUIControlDataBlock* block) {
    return m_arrChildren.AddPointer(block);
}

bool CGUIContainerDataBlock::Save(CGFile& file) {
    if (!CGUIControlDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIContainerDataBlock::Save");
    WriteRecordList(w, file, m_arrChildren, u"child block");
    return w.Ok();
}

bool CGUIContainerDataBlock::Load(CGFile& file) {
    if (!CGUIControlDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUIContainerDataBlock::Load");
    // A child block is at least its kind, version, value and ID count.
    const int32_t count = r.ReadCount(16);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Each child comes back through ReadGUIDataBlock, which also guards the nesting depth. On
        // any failure the children added so far stay in m_arrChildren and are deleted with this
        // block.
        CGUIControlDataBlock* child = ReadGUIDataBlock(file);
        if (!child) return false;
        if (!AddChild(child)) {
            delete child;
            return false;
        }
    }
    return r.Ok();
}

bool RegisterGUIDataBlockKind(int32_t kind, GUIDataBlockCreateFunc create) {
    if (kind < 0 || kind >= GUI_BLOCK_KIND_COUNT) return false;
    // A null creator unregisters the kind, after which CreateGUIDataBlock returns null for it.
    g_arrBlockCreators[kind] = create;
    return true;
}

CGUIControlDataBlock* CreateGUIDataBlock(int32_t kind) {
    if (kind < 0 || kind >= GUI_BLOCK_KIND_COUNT || !g_arrBlockCreators[kind]) return nullptr;
    return g_arrBlockCreators[kind]();
}

CGUIControlDataBlock* ReadGUIDataBlock(CGFile& file) {
    static int32_t s_nDepth = 0; // blocks being read, one inside the other (main thread only)
    const CNestingScope depth(s_nDepth, kMaxBlockNesting);
    if (depth.TooDeep()) {
        WriteLog(u"ReadGUIDataBlock: data blocks nested deeper than %d", kMaxBlockNesting);
        return nullptr;
    }
    CGRecordReader r(file, u"ReadGUIDataBlock");
    const int32_t kind = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    CGUIControlDataBlock* block = CreateGUIDataBlock(kind);
    if (!block) {
        WriteLog(u"ReadGUIDataBlock: data block kind %d cannot be read", kind);
        return nullptr;
    }
    // A block whose Load fails is deleted here, so the caller gets either a fully read block or
    // null.
    if (block->Load(file)) return block;
    delete block;
    return nullptr;
}

} // namespace DI20
