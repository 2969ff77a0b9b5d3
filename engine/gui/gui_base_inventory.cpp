#include "engine/gui/gui_base_inventory.h"

#include "engine/core/crc32.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level_frame.h"

#include <new>

namespace DI20 {

namespace {
constexpr int32_t kBaseBlockVersion = 3;
}

uint32_t GUIObjectIDHash(CGLevelObject* object) {
    const char16_t* id = object ? object->GetID() : nullptr;
    int32_t n = 0;
    while (id && id[n])
        ++n;
    return Crc32(id, n * 2);
}

constinit const CGParamRow CGUIBaseInventory3::s_paramRows[] = {
    ParamSection(u"CGUIBaseInventory3 properties"),
    ParamRow(u"m_pOnEmptyMsgArray", EPT_OBJECT, u"OnEmpty GUIMsg Array")
        .ObjectClass(0x718)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGUIBaseInventory3*>(self)->PeekOnEmptyArray();
        }),
    ParamSectionEnd(u"__CGUIBaseInventory3 properties"),
};
constinit const CGParamTable CGUIBaseInventory3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

const CGParamTable* CGUIBaseInventory3::GetParamTable() {
    return &s_paramTable;
}

CGUIBaseInventory3::CGUIBaseInventory3() {
    m_pOnEmptyMsgArray = new (std::nothrow) CGUIMessageArray;
}

CGUIBaseInventory3::~CGUIBaseInventory3() {
    CGUIBaseInventory3::Clear();
}

void CGUIBaseInventory3::Clear() {
    ++m_nPanelClears;
    ReleaseRef(m_pOnEmptyMsgArray);
    DropLevelFrame();
}

void CGUIBaseInventory3::DropLevelFrame() {
    if (!m_pLevelFrame) return;
    m_pLevelFrame->RemoveListener(this);
    ReleaseRef(m_pLevelFrame);
}

CGLevelFrame* CGUIBaseInventory3::GetLevelFrame() {
    if (m_pLevelFrame) m_pLevelFrame->AddRef();
    return m_pLevelFrame;
}

CGLevel* CGUIBaseInventory3::PeekFrameLevel() const {
    return m_pLevelFrame ? m_pLevelFrame->PeekLevel() : nullptr;
}

void CGUIBaseInventory3::SetLevelFrame(CGLevelFrame* frame) {
    if (frame == m_pLevelFrame) {
        if (frame) frame->AddListener(this);
        return;
    }
    DropLevelFrame();
    if (!frame) return;
    frame->AddRef();
    m_pLevelFrame = frame;
    frame->AddListener(this);
}

void CGUIBaseInventory3::PostOnEmpty() {
    if (!m_blOnEmptyPending) return;
    m_blOnEmptyPending = false;
    PostArray(m_pOnEmptyMsgArray);
}

bool CGUIBaseInventory3::PostArray(CGUIMessageArray* messages) {
    if (!messages) return true;
    TRefPtr<CGUIBaseInventory3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUIMessageArray> held(messages);
    const uint32_t clears = m_nPanelClears;
    PostAll(held.Get(), this);
    return clears == m_nPanelClears;
}

void CGUIBaseInventory3::CopyFrom(const CGUIControl3* other) {
    if (!other || other == this) return;
    CGUIControl3::CopyFrom(other);
    const auto* b = dynamic_cast<const CGUIBaseInventory3*>(other);
    if (!b) return;
    if (b->m_pLevelFrame != m_pLevelFrame) {
        DropLevelFrame();
        AssignRef(m_pLevelFrame, b->m_pLevelFrame);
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
    const int32_t version = r.ReadVersion(kBaseBlockVersion);
    if (r.Ok() && version < 1) r.Fail(u"version");
    if (version >= 3) {
        m_blOnEmptyPending = r.ReadBool8();
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnEmptyMsgArray);
    }
    return r.Ok();
}

} // namespace DI20
