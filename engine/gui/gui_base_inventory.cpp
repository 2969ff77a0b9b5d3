/*
 * Base for inventory panels tied to a level frame. The panel holds a counted frame it listens on,
 * forwards mouse presses to it, and keeps an on-empty message array that is posted when its
 * content signature falls to zero. Each Clear bumps m_nPanelClears. PostArray, TakeSignature and
 * Update compare the count before and after calling out, to tell whether the panel was cleared
 * meanwhile. When the signature block kind is not GUI_BLOCK_CONTROL, snapshots go through value
 * data blocks built on m_dwSignature. Save and Load share a versioned block holding the pending
 * flag and the message array.
 */
#include "engine/gui/gui_base_inventory.h"

#include "engine/core/crc32.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_value_data_block.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"

namespace DI20 {

namespace {
constexpr int32_t kBaseBlockVersion = 3;
}

// CRC32 over the ID's UTF-16 units, so the byte count is twice the length. A null object or ID
// hashes zero bytes.
uint32_t GUIObjectIDHash(CGLevelObject* object) {
    const char16_t* id = object ? object->GetID() : nullptr;
    int32_t n = 0;
    while (id && id[n])
        ++n;
    return Crc32(id, n * 2);
}

constinit const CGParamRow CGUIBaseInventory3::s_paramRows[] = {
    ParamSection(u"CGUIBaseInventory3 properties"),
    GUIMessageArrayRow<&CGUIBaseInventory3::PeekOnEmptyArray>(u"m_pOnEmptyMsgArray", u"OnEmpty GUIMsg Array"),
    ParamSectionEnd(u"__CGUIBaseInventory3 properties"),
};
constinit const CGParamTable CGUIBaseInventory3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIBaseInventory3::CGUIBaseInventory3(int32_t signatureBlockKind)
    : m_nSignatureBlockKind(signatureBlockKind) {
    // An empty array always exists from construction on, ready to be filled by a copy or a load.
    m_pOnEmptyMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIBaseInventory3::~CGUIBaseInventory3() {
    CGUIBaseInventory3::Clear();
}

void CGUIBaseInventory3::Clear() {
    // Bumped first, so any post or callback in progress sees that a clear happened.
    ++m_nPanelClears;
    m_pOnEmptyMsgArray = nullptr;
    DropLevelFrame();
    // The parent link and the tooltip balloon are counted: a panel that fails to load is cleared
    // and released by its reader, and would otherwise keep its window alive.
    CGUIControl3::Clear();
}

void CGUIBaseInventory3::DropLevelFrame() {
    if (!m_pLevelFrame) return;
    m_pLevelFrame->RemoveListener(this);
    m_pLevelFrame = nullptr;
}

CGLevelFrame* CGUIBaseInventory3::GetLevelFrame() {
    return m_pLevelFrame.NewRef();
}

CGLevel* CGUIBaseInventory3::PeekFrameLevel() const {
    return m_pLevelFrame ? m_pLevelFrame->PeekLevel() : nullptr;
}

void CGUIBaseInventory3::SetLevelFrame(CGLevelFrame* frame) {
    // The same frame again only registers the listener again, without taking another reference.
    if (frame == m_pLevelFrame) {
        if (frame) frame->AddListener(this);
        return;
    }
    DropLevelFrame();
    if (!frame) return;
    m_pLevelFrame.Reset(frame);
    frame->AddListener(this);
}

void CGUIBaseInventory3::PostOnEmpty() {
    // The flag is cleared before posting, so a reentrant call posts nothing a second time.
    if (!m_blOnEmptyPending) return;
    m_blOnEmptyPending = false;
    PostArray(m_pOnEmptyMsgArray);
}

// A null array counts as success. Returns false if posting cleared the panel. The panel, manager
// and array are held alive while the messages go out.
bool CGUIBaseInventory3::PostArray(CGUIMessageArray* messages) {
    if (!messages) return true;
    TRefPtr<CGUIBaseInventory3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUIMessageArray> held(messages);
    const uint32_t clears = m_nPanelClears;
    PostAll(held.Get(), this);
    return clears == m_nPanelClears;
}

bool CGUIBaseInventory3::IsDrawableObject(CGLevelObject* object) {
    return object && (object->m_nFlags & EGLevObjFlags_DrawableMask) &&
           !(object->m_nFlags & EGLevObjFlags_DrawnByHandler) && object->IsVisibleInGameMode();
}

// An unchanged sum returns false. A nonzero sum arms the on-empty post; zero fires it. Example: 5
// arms it, then 0 posts the array once and a later 0 posts nothing. Otherwise returns true unless
// posting cleared the panel.
bool CGUIBaseInventory3::TakeSignature(uint32_t sum) {
    if (sum == m_dwSignature) return false;
    m_dwSignature = sum;
    const uint32_t clears = m_nPanelClears;
    if (sum != 0)
        m_blOnEmptyPending = true;
    else
        PostOnEmpty();
    return clears == m_nPanelClears;
}

int32_t CGUIBaseInventory3::ForwardToFrame(int32_t code, bool (CGLevelFrame::*call)(float, float, uint32_t),
                                           float x, float y, uint32_t keys) {
    // Only hits the panel took reach the frame; the frame's answer is ignored and CAUGHT is added.
    if (!(code & GUI_HIT_TAKEN) || !m_pLevelFrame) return code;
    TRefPtr<CGUIBaseInventory3> keep(this);
    TRefPtr<CGLevelFrame> frame(m_pLevelFrame);
    (frame.Get()->*call)(x, y, keys);
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUIBaseInventory3::ShowPanelCursor(bool draggable) {
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager) return 0;
    // The drag cursor wins. Otherwise the panel's own cursor ID is used if set, and 0 means no
    // cursor was set.
    if (draggable) {
        manager->SetDragCursor();
        return GUI_HIT_CURSOR;
    }
    if (!m_strMouseCurID.HasText()) return 0;
    manager->SetMouseCursor(m_strMouseCurID.GetText());
    return GUI_HIT_CURSOR;
}

CGLevelObject* CGUIBaseInventory3::PickFreeObject(float x, float y) {
    // Nothing is picked while the frame carries a cursor object.
    if (!m_pLevelFrame || m_pLevelFrame->HasCursorObject()) return nullptr;
    return m_pLevelFrame->PickChildAt(x, y, EGLevObjFlags_Visible);
}

int32_t CGUIBaseInventory3::PressFrame(int32_t code, float x, float y, uint32_t keys) {
    if (!(code & GUI_HIT_TAKEN) || !m_pLevelFrame) return code;
    TRefPtr<CGUIBaseInventory3> keep(this);
    TRefPtr<CGLevelFrame> frame(m_pLevelFrame);
    // If the frame does not take the press, the logic VM drops its cursor object.
    if (!frame->OnMouseLBtnDown(x, y, keys)) {
        TRefPtr<CGLogicVM> vm(frame->PeekLogicVM());
        if (vm) vm->DetachCursorObject();
    }
    return code | GUI_HIT_CAUGHT;
}

void CGUIBaseInventory3::CopyFrom(const CGUIControl3* other) {
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, kAnyGUIClassID);
    if (!b) return;
    // The old frame and its listener are dropped only when the frames differ; the other's frame is
    // then shared.
    if (b->m_pLevelFrame != m_pLevelFrame) {
        DropLevelFrame();
        m_pLevelFrame.Reset(b->m_pLevelFrame);
    }
    CopyGUIMessageArray(m_pOnEmptyMsgArray, b->m_pOnEmptyMsgArray);
}

bool CGUIBaseInventory3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIBaseInventory3::Save");
    w.WriteInt32(kBaseBlockVersion);
    w.WriteBool8(m_blOnEmptyPending);
    WriteGUIMessageArray(w, file, m_pOnEmptyMsgArray);
    return w.Ok();
}

bool CGUIBaseInventory3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIBaseInventory3::Load");
    // Versions below 1 fail. Versions 1 and 2 carry nothing beyond the version.
    const int32_t version = r.ReadVersion(kBaseBlockVersion);
    if (r.Ok() && version < 1) r.Fail(u"version");
    if (version >= 3) {
        m_blOnEmptyPending = r.ReadBool8();
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnEmptyMsgArray);
    }
    return r.Ok();
}

void CGUIBaseInventory3::Update(float seconds) {
    TRefPtr<CGUIBaseInventory3> keep(this);
    const uint32_t clears = m_nPanelClears;
    // Layout is recalculated only while visible. If that cleared the panel, the base Update is
    // skipped.
    if (IsVisible()) RecalcLayout();
    if (clears != m_nPanelClears) return;
    CGUIControl3::Update(seconds);
}

// ---- Snapshots ----

CGUIControlDataBlock* CGUIBaseInventory3::CreateDataBlock() {
    // The plain control kind uses the base snapshot; other kinds use a value block of that kind.
    if (m_nSignatureBlockKind == GUI_BLOCK_CONTROL) return CGUIControl3::CreateDataBlock();
    return MakeStoredDataBlock(this, m_nSignatureBlockKind);
}

bool CGUIBaseInventory3::StoreDataBlock(CGUIControlDataBlock* block) {
    if (m_nSignatureBlockKind == GUI_BLOCK_CONTROL) return CGUIControl3::StoreDataBlock(block);
    // The signature is passed with the block, so the snapshot follows the panel's content.
    return StoreValueDataBlock(this, block, m_nSignatureBlockKind, m_dwSignature);
}

bool CGUIBaseInventory3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (m_nSignatureBlockKind == GUI_BLOCK_CONTROL) return CGUIControl3::ApplyDataBlock(block);
    return ApplyValueDataBlock(this, block, m_nSignatureBlockKind, m_dwSignature);
}

} // namespace DI20
