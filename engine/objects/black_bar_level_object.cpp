// The send-to-black-bar object.
#include "engine/objects/black_bar_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/events_rules.h"
#include "engine/objects/second_stream_header.h"

namespace DI20 {

namespace {

// Record layout version, written first by SaveOwnFields and handed to ReadVersion by
// LoadOwnFields; the plain record and the state record share it.
constexpr int32_t kBlackBarVersion = 1;

} // namespace

CGSendMsgToBlackBarLevelObject::CGSendMsgToBlackBarLevelObject() {
    m_nCLSID = EGLevObjCLSID_SendMsgToBlackBar;
    m_nFlags = EGLevObjFlags_Enable;
    m_nAvailableFlags = EGLevObjFlags_Enable;
    m_nInventoryCategory = EGLevObjInventoryCategory_NoArrangeableItems;
    m_strID.Assign(u"SendToBlackBar_default");
    // The new object already owns an event whose packet is an empty command string, so a template
    // made in code has the same shape as one loaded from a record.
    m_pChanelData = TRefPtr<CGChanelDataEvent>::Adopt(new CGChanelDataEvent);
    m_pChanelData->SetChanelData(TRefPtr<CGChanelData>::Adopt(CreateChanelData(EGCDK_CmdString)));
}

CGSendMsgToBlackBarLevelObject::~CGSendMsgToBlackBarLevelObject() = default;

CGChanelDataEvent* CGSendMsgToBlackBarLevelObject::GetChanelData() {
    return m_pChanelData.NewRef();
}

// ---- Records ----

void CGSendMsgToBlackBarLevelObject::SaveOwnFields(CGRecordWriter& w, CGFile& file) {
    w.WriteInt32(kBlackBarVersion);
    w.WriteString(m_strID);
    // The event record follows only when this word is true, and it is skipped when the writer has
    // already failed.
    w.WriteBool32(m_pChanelData != nullptr);
    // The event's own writer puts its type id first.
    if (m_pChanelData && w.Ok() && !m_pChanelData->Save(file)) w.Fail(u"event record");
}

void CGSendMsgToBlackBarLevelObject::LoadOwnFields(CGRecordReader& r, CGFile& file) {
    r.ReadVersion(kBlackBarVersion);
    r.ReadString(m_strID);
    // The ID read from the record may differ from the one set in the constructor, so the change is
    // reported straight after it is read.
    NoteNameChange();
    const bool present = r.ReadBool32();
    // When no event is stored, or reading has failed, the current event is kept as it was.
    if (!present || !r.Ok()) return;
    // Only a channel-data event can carry the packet: any other type id refuses the record.
    if (r.ReadInt32() != EGLEID_ChanelDataEvent) {
        r.Fail(u"event type id is not a channel-data event");
        return;
    }
    if (!r.Ok()) return;
    // A record without packet leaves the event without one, as stored.
    if (!m_pChanelData) m_pChanelData = TRefPtr<CGChanelDataEvent>::Adopt(new CGChanelDataEvent);
    if (!m_pChanelData->Load(file)) r.Fail(u"event record");
}

bool CGSendMsgToBlackBarLevelObject::Save(CGFile& file) {
    // The common part comes first, and Load reads it in the same order.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGSendMsgToBlackBarLevelObject::Save");
    SaveOwnFields(w, file);
    return w.Ok();
}

bool CGSendMsgToBlackBarLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                          int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGSendMsgToBlackBarLevelObject::Load");
    LoadOwnFields(r, file);
    return r.Ok();
}

bool CGSendMsgToBlackBarLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGSendMsgToBlackBarLevelObject::SaveState");
    SaveOwnFields(w, *main);
    // The second stream gets only a header for this class, and LoadState skips it with the
    // matching argument, so the two calls must change together.
    WriteSecondHeader(w, second, u"CGSendMsgToBlackBarLevelObject::SaveState", {1});
    return w.Ok();
}

bool CGSendMsgToBlackBarLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                               CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGSendMsgToBlackBarLevelObject::LoadState");
    LoadOwnFields(r, *main);
    SkipSecondHeader(r, second, u"CGSendMsgToBlackBarLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Properties ----

const CGParamTable* CGSendMsgToBlackBarLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGSendMsgToBlackBarLevelObject::s_paramRows[] = {
    ParamSection(u"SendChanel"),
    ParamRow(u"m_pChanelData", EPT_OBJECT, u"Send Data").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGSendMsgToBlackBarLevelObject*>(self)->m_pChanelData;
    }),
    ParamSectionEnd(u"__SendChanel"),
};
// The table chains to CGLevelObject's table, so the base rows are listed along with this section.
constinit const CGParamTable CGSendMsgToBlackBarLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
