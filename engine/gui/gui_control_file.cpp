// Control records: the control block every control writes first, the container block, the reader
// of one child record and the tooltip template files.
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_container.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"

namespace DI20 {

namespace {

// Load accepts any version up to this one and reads only the fields that existed at that version:
// 2 adds the message-queue flag, 3 adds the scale fields, 4 adds the tooltip fields and 5 adds the
// alignment block. For example, a version-3 record stops after the scale speeds.
constexpr int32_t kControlBlockVersion = 5;
constexpr int32_t kContainerBlockVersion = 1;
// This class id is used to create a tooltip balloon when a record says one is present and the
// control has none yet.
constexpr int32_t kBalloonClass = 16;
// This is the limit on how deep ReadGUIControl may recurse, since a container reads each child
// through it.
constexpr int32_t kMaxRecordNesting = 32;

// The file the control records being read come from (for the log).
const char16_t* g_szReadingFile = nullptr;

} // namespace

// The record starts with the class id, which ReadGUIControl reads to pick the class before calling
// Load. After that, the field order must match Load exactly. The tooltip fields, and the balloon's
// whole record, sit between the first block and the alignment block.
bool CGUIControl3::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGUIControl3::Save");
    w.WriteInt32(m_nCLSID);
    w.WriteInt32(kControlBlockVersion);
    w.WriteString(m_strID);
    w.WriteString(m_strMouseCurID);
    w.WriteInt32(m_nCtrlStateFlags);
    w.WriteInt32(m_nGUICtrlFlags);
    w.WriteInt32(m_nMsgEventFlags);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteFloat(m_fAlpha);
    w.WriteInt32(m_nFadeState);
    w.WriteFloat(m_fFadeFactor);
    w.WriteFloat(m_fFadeInSpeed);
    w.WriteFloat(m_fFadeOutSpeed);
    w.WriteInt32(m_nSavedGUIFlags);
    // Only the presence of the message queue is stored. Load creates a new queue when this flag is
    // true.
    w.WriteBool32(m_pMsgQueue != nullptr);
    w.WriteFloat(m_fScaleFactor);
    w.WriteFloat(m_fScaleInSpeed);
    w.WriteFloat(m_fScaleOutSpeed);
    // If any write failed, the method stops before the tooltip fields.
    if (!w.Ok()) return false;
    WriteTooltipFields(file);
    // This second writer covers the alignment block, which comes after whatever WriteTooltipFields
    // and the balloon's Save put in the file.
    CGRecordWriter a(file, u"CGUIControl3::Save");
    a.WriteInt32(m_nCtrlAligmentFlags);
    a.WriteInt32(m_nAligmentType);
    a.WriteFloat(m_fAlignmentShiftLeft);
    a.WriteFloat(m_fAlignmentShiftRight);
    a.WriteFloat(m_fAlignmentShiftTop);
    a.WriteFloat(m_fAlignmentShiftBottom);
    a.WriteFloat(m_fMinCtrlWidth);
    a.WriteFloat(m_fMinCtrlHeight);
    return a.Ok();
}

// The balloon flag is followed by the balloon's own Save output, which begins with its class id.
// Write failures are not reported to the caller.
void CGUIControl3::WriteTooltipFields(CGFile& file) {
    CGRecordWriter w(file, u"CGUIControl3::WriteTooltipFields");
    w.WriteBool8(m_blSysToolTipEnable);
    w.WriteFloat(m_fSysToolTipCountdown);
    w.WriteFloat(m_fSysToolTipDelay);
    w.WriteVec2(m_vSysToolTipPlacement);
    w.WriteBool8(m_blToolTipTimerRunning);
    w.WriteBool32(m_pSysToolTipBalon != nullptr);
    if (w.Ok() && m_pSysToolTipBalon) m_pSysToolTipBalon->Save(file);
}

// This reads the same layout WriteTooltipFields writes. If the flag is set, it reuses the existing
// balloon or creates a class-16 one, resets it and parents it, then loads the balloon's record. It
// returns false if creation or any read fails.
bool CGUIControl3::ReadTooltipFields(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                     const char16_t* method) {
    CGRecordReader r(file, method);
    m_blSysToolTipEnable = r.ReadBool8();
    m_fSysToolTipCountdown = r.ReadFloat();
    m_fSysToolTipDelay = r.ReadFloat();
    m_vSysToolTipPlacement = r.ReadVec2();
    m_blToolTipTimerRunning = r.ReadBool8();
    const bool balloon = r.ReadBool32();
    if (!r.Ok()) return false;
    if (!balloon) return true;
    if (!m_pSysToolTipBalon) {
        m_pSysToolTipBalon = TRefPtr<CGUIControl3>::Adopt(CreateGUIControl(kBalloonClass));
        if (!m_pSysToolTipBalon) {
            WriteLog(u"%s: the tooltip balloon (GUI class id %d) is not available", method, kBalloonClass);
            return false;
        }
    }
    // Clear resets a reused balloon before its record is loaded into it.
    m_pSysToolTipBalon->Clear();
    m_pSysToolTipBalon->SetParent(this);
    // The skipped id is not checked, so the balloon keeps whatever class it already had.
    r.ReadInt32(); // the balloon's class id, always 16
    return r.Ok() && m_pSysToolTipBalon->Load(file, renderer, sound);
}

// The class id has already been consumed by ReadGUIControl, so the record here starts at the
// version.
bool CGUIControl3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    CGRecordReader r(file, u"CGUIControl3::Load");
    int32_t version = r.ReadInt32();
    // A newer version, such as 7, is read with the version-5 layout.
    if (version > kControlBlockVersion) version = kControlBlockVersion;
    r.ReadString(m_strID);
    r.ReadString(m_strMouseCurID);
    m_nCtrlStateFlags = r.ReadInt32();
    m_nGUICtrlFlags = r.ReadInt32();
    m_nMsgEventFlags = r.ReadInt32();
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_fAlpha = r.ReadFloat();
    r.ReadInt32(); // fade state: a loaded control is at rest
    r.ReadFloat(); // fade factor
    // Whatever fade was saved, a loaded control starts with no fade and a factor of 1.
    m_nFadeState = GUI_FADE_NONE;
    m_fFadeFactor = 1.0f;
    m_fFadeInSpeed = r.ReadFloat();
    m_fFadeOutSpeed = r.ReadFloat();
    m_nSavedGUIFlags = r.ReadInt32();
    // Because of the short-circuit, version-1 records have no flag to read.
    if (version >= 2 && r.ReadBool32()) {
        // Fail marks the reader as failed, so the check after the scale fields returns false.
        if (!CreateMessageQueue()) r.Fail(u"message queue");
    }
    if (version >= 3) {
        m_fScaleFactor = r.ReadFloat();
        m_fScaleInSpeed = r.ReadFloat();
        m_fScaleOutSpeed = r.ReadFloat();
    }
    if (!r.Ok()) return false;
    if (version >= 4 && !ReadTooltipFields(file, renderer, sound, u"CGUIControl3::Load")) return false;
    // Records at version 4 or below end here, and the alignment fields keep their current values.
    if (version < 5) return true;
    CGRecordReader a(file, u"CGUIControl3::Load");
    m_nCtrlAligmentFlags = a.ReadInt32();
    m_nAligmentType = a.ReadInt32();
    m_fAlignmentShiftLeft = a.ReadFloat();
    m_fAlignmentShiftRight = a.ReadFloat();
    m_fAlignmentShiftTop = a.ReadFloat();
    m_fAlignmentShiftBottom = a.ReadFloat();
    m_fMinCtrlWidth = a.ReadFloat();
    m_fMinCtrlHeight = a.ReadFloat();
    return a.Ok();
}

// The data folder is entered before the file is created. The method returns true once the file is
// created, even if a write inside WriteTooltipFields fails.
bool CGUIControl3::SaveTooltipTemplate(const char16_t* fileName) {
    if (!fileName) return false;
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (manager && manager->PeekRenderer()) manager->PeekRenderer()->EnterDataFolder();
    CGDiskFile file(0);
    if (!file.Create(fileName, GENERIC_WRITE)) {
        WriteLog(u"CGUIControl3::SaveTooltipTemplate: cannot create \"%s\"", fileName);
        return false;
    }
    WriteTooltipFields(file);
    return true;
}

// The file holds the tooltip fields alone, with no control block. A successful load also sets
// GUI_FLAG_WANT_TU. An open failure returns false without a log entry.
bool CGUIControl3::LoadTooltipTemplate(const char16_t* fileName) {
    if (!fileName) return false;
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    CGERenderer* renderer = manager ? manager->PeekRenderer() : nullptr;
    if (renderer) renderer->EnterDataFolder();
    CGDiskFile file(FILE_SHARE_READ);
    if (!file.Open(fileName, GENERIC_READ, true)) return false;
    if (!ReadTooltipFields(file, renderer, manager ? manager->PeekSoundManager() : nullptr,
                           u"CGUIControl3::LoadTooltipTemplate"))
        return false;
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
    return true;
}

// After the control block come the container version, the child count and then each child's full
// record, which starts with the child's class id.
bool CGUIContainer3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIContainer3::Save");
    w.WriteInt32(kContainerBlockVersion);
    w.WriteInt32(GetChildCount());
    // The loop ends when the writer fails, and any child whose Save fails aborts the whole save.
    for (uint32_t i = 0; i < m_arrChildren.GetCount() && w.Ok(); ++i) {
        if (!m_arrChildren.GetAt(i)->Save(file)) return false;
    }
    return w.Ok();
}

bool CGUIContainer3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIContainer3::Load");
    // Only the count is needed after this field.
    r.ReadInt32(); // version, not compared
    // A child record is at least its class id.
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGUIControl3> child =
            TRefPtr<CGUIControl3>::Adopt(ReadGUIControl(file, renderer, sound, this));
        // One bad child makes the whole load fail, but the children already added stay attached.
        if (!child) return false;
        AddChild(child.Get());
    }
    return r.Ok();
}

// ---- Data blocks ----

namespace {

// The block as a container block when its kind carries child blocks (3, 7, 8), else null.
CGUIContainerDataBlock* AsContainerBlock(CGUIControlDataBlock* block) {
    const int32_t kind = block->GetKind();
    if (kind != GUI_BLOCK_CONTAINER && kind != GUI_BLOCK_TAB_CONTROL && kind != GUI_BLOCK_HIDE_PANEL)
        return nullptr;
    return dynamic_cast<CGUIContainerDataBlock*>(block);
}

} // namespace

// The block is created for the given kind and filled through the control's StoreDataBlock
// override. If that fails, the block is deleted. A kind that CreateGUIDataBlock cannot make yields
// null.
CGUIControlDataBlock* MakeStoredDataBlock(CGUIControl3* control, int32_t kind) {
    CGUIControlDataBlock* block = CreateGUIDataBlock(kind);
    if (block && !control->StoreDataBlock(block)) {
        delete block;
        return nullptr;
    }
    return block;
}

CGUIControlDataBlock* CGUIControl3::CreateDataBlock() {
    return MakeStoredDataBlock(this, GUI_BLOCK_CONTROL);
}

// Only the GUI flags and the id are stored. The id is what CGUIContainer3::ApplyDataBlock uses to
// match a child block to its control.
bool CGUIControl3::StoreDataBlock(CGUIControlDataBlock* block) {
    if (!block) return false;
    block->m_nValue = m_nGUICtrlFlags;
    block->m_strID.Assign(m_strID);
    return true;
}

bool CGUIControl3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (!block) return false;
    // The id is not applied, so only the flags are restored.
    m_nGUICtrlFlags = block->m_nValue;
    return true;
}

CGUIControlDataBlock* CGUIContainer3::CreateDataBlock() {
    return MakeStoredDataBlock(this, GUI_BLOCK_CONTAINER);
}

// For a container-kind block, each child flagged GUI_FLAG_SAVE_DATA_BLOCK contributes its own
// CreateDataBlock. Because that call is virtual, nested containers fill their blocks the same way.
bool CGUIContainer3::StoreDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIControl3::StoreDataBlock(block)) return false;
    CGUIContainerDataBlock* parent = AsContainerBlock(block);
    if (!parent) return true;
    ForEachChild([&](CGUIControl3* child) {
        if (!(child->GetGUIFlags() & GUI_FLAG_SAVE_DATA_BLOCK)) return;
        CGUIControlDataBlock* made = child->CreateDataBlock();
        // A block the parent does not accept is deleted here, so it does not leak.
        if (made && !parent->AddChild(made)) delete made;
    });
    return true;
}

// Each child block is matched to a child control by its id. Blocks with no matching child are
// skipped, and the children's results are ignored.
bool CGUIContainer3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIControl3::ApplyDataBlock(block)) return false;
    CGUIContainerDataBlock* parent = AsContainerBlock(block);
    if (!parent) return true;
    // This keeps a reference to the container for the whole loop.
    TRefPtr<CGUIControl3> keep(this);
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        CGUIControlDataBlock* childBlock = parent->GetChild(i);
        TRefPtr<CGUIControl3> child =
            TRefPtr<CGUIControl3>::Adopt(FindChild(childBlock->m_strID.GetBuffer()));
        if (child) child->ApplyDataBlock(childBlock);
    }
    return true;
}

// The previous name is saved and restored by the destructor, so after a nested read the log names
// the outer file again.
CGUIReadingFileScope::CGUIReadingFileScope(const char16_t* name) : m_szPrevious(g_szReadingFile) {
    g_szReadingFile = name;
}

CGUIReadingFileScope::~CGUIReadingFileScope() {
    g_szReadingFile = m_szPrevious;
}

// The steps are: guard the nesting depth, read the class id, create that class, set the parent and
// then load it. It returns a reference the caller adopts, or null after logging.
CGUIControl3* ReadGUIControl(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGUIControl3* parent) {
    static int32_t s_nDepth = 0; // control records being read, one inside the other (main thread only)
    // The scope counts this call in s_nDepth for its duration and reports TooDeep past
    // kMaxRecordNesting. This bounds recursion through nested containers.
    const CNestingScope depth(s_nDepth, kMaxRecordNesting);
    if (depth.TooDeep()) {
        WriteLog(u"ReadGUIControl: \"%s\": control records nested deeper than %d", g_szReadingFile,
                 kMaxRecordNesting);
        return nullptr;
    }
    CGRecordReader r(file, u"ReadGUIControl");
    const int32_t classId = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    auto control = TRefPtr<CGUIControl3>::Adopt(CreateGUIControl(classId));
    if (!control) {
        WriteLog(u"ReadGUIControl: \"%s\": GUI class id %d cannot be read", g_szReadingFile, classId);
        return nullptr;
    }
    control->SetParent(parent);
    // Detach hands this reference to the caller, which adopts it.
    if (control->Load(file, renderer, sound)) return control.Detach();
    // The partly loaded control is cleared before its reference is released.
    control->Clear();
    return nullptr;
}

} // namespace DI20
