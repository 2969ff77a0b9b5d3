// The appear effect level object.
#include "engine/objects/appear_effect_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_array.h"
#include "engine/objects/object_event_lists.h"
#include "engine/objects/second_stream_header.h"

namespace DI20 {

namespace {
// The version leads WriteOwnPart's record, is checked by ReadOwnPart and is also stored in the
// second-stream header that SaveState writes.
constexpr int32_t kAppearVersion = 1;
} // namespace

// Sets the class and inventory category. The ID starts as "appear_".
CGAppearEffectLevelObject::CGAppearEffectLevelObject() {
    m_nCLSID = EGLevObjCLSID_AppearEffect;
    m_nInventoryCategory = EGLevObjInventoryCategory_Default;
    m_strID.Assign(u"appear_");
}

// Both event lists drop the references they hold.
CGAppearEffectLevelObject::~CGAppearEffectLevelObject() {
    m_arrOnAppearEvents.ReleaseAll();
    m_arrOnDisappearEvents.ReleaseAll();
}

// The base clean-up runs first, then both lists are emptied. m_strID is kept.
void CGAppearEffectLevelObject::CleanUp() {
    CGLevelObject::CleanUp();
    m_arrOnAppearEvents.ReleaseAll();
    m_arrOnDisappearEvents.ReleaseAll();
}

bool CGAppearEffectLevelObject::RunEvents(CGLevelObject* target, bool appear) {
    // Adopt takes over the reference GetLogicVM returns. Without a VM, nothing is sent and the
    // answer is false.
    const auto vm = TRefPtr<IGLogicVM>::Adopt(GetLogicVM());
    if (!vm) return false;
    // Taken before the first send: a receiver may change this object's lists.
    TRefArray<CGEvent> events;
    // appear picks which stored list is copied into events.
    const TRefArray<CGEvent>& list = appear ? m_arrOnAppearEvents : m_arrOnDisappearEvents;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        events.AppendRef(list.GetAt(i));
    // The frame comes from target, so with no target it is null.
    const TRefPtr<IGLevelFrame> frame(target ? target->PeekFrame() : nullptr);
    for (uint32_t i = 0; i < events.GetCount(); ++i) {
        CGEvent* event = events.GetAt(i);
        // With no target, every event is sent unchanged and no address is examined.
        if (!target) {
            vm->SendEvent(event, nullptr);
            continue;
        }
        CGEventAddress address;
        event->GetAddress(address);
        // Only an event whose LOID is a variable named var_appear_obj is redirected. A clone gets
        // the target's ID, so the stored event keeps its variable address for the next run.
        if (address.blLOIDVariable && address.strLOID.Compare(u"var_appear_obj") == 0) {
            const auto clone = TRefPtr<CGEvent>::Adopt(event->Clone());
            // If cloning fails, that one event is skipped and the rest are still sent.
            if (!clone) continue;
            clone->SetLOID(target->GetID());
            vm->SendEvent(clone, frame);
        } else {
            vm->SendEvent(event, frame);
        }
    }
    // The answer is true even when the chosen list is empty.
    return true;
}

CGAppearEffectLevelObject* CGAppearEffectLevelObject::Clone() {
    // CopyFrom takes the common properties, and AssignCloneID derives the new ID from this
    // object's. The clone gets its own copies of the events, so editing one object's lists leaves
    // the other's alone.
    CGAppearEffectLevelObject* clone = new CGAppearEffectLevelObject;
    clone->CopyFrom(this);
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_arrOnAppearEvents.AppendClones(m_arrOnAppearEvents);
    clone->m_arrOnDisappearEvents.AppendClones(m_arrOnDisappearEvents);
    return clone;
}

// ---- Records ----

void CGAppearEffectLevelObject::WriteOwnPart(CGRecordWriter& w, CGFile& file) {
    // Order: version, ID, appear list, disappear list. ReadOwnPart must read them in the same
    // order.
    w.WriteInt32(kAppearVersion);
    w.WriteString(m_strID);
    object_event_lists::Write(w, file, m_arrOnAppearEvents);
    object_event_lists::Write(w, file, m_arrOnDisappearEvents);
}

void CGAppearEffectLevelObject::ReadOwnPart(CGRecordReader& r, CGFile& file) {
    r.ReadVersion(kAppearVersion);
    r.ReadString(m_strID);
    // This is reported as soon as the ID is replaced, before the lists are read.
    NoteNameChange();
    object_event_lists::Read(r, file, m_arrOnAppearEvents);
    object_event_lists::Read(r, file, m_arrOnDisappearEvents);
}

// The base part is written first, then this object's record, which is the order Load reads them
// in.
bool CGAppearEffectLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGAppearEffectLevelObject::Save");
    WriteOwnPart(w, file);
    return w.Ok();
}

bool CGAppearEffectLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGAppearEffectLevelObject::Load");
    ReadOwnPart(r, file);
    return r.Ok();
}

// The state carries the same own part as Save, then a second-stream header holding kAppearVersion.
bool CGAppearEffectLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGAppearEffectLevelObject::SaveState");
    WriteOwnPart(w, *main);
    WriteSecondHeader(w, second, u"CGAppearEffectLevelObject::SaveState", {kAppearVersion});
    return w.Ok();
}

bool CGAppearEffectLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                          CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGAppearEffectLevelObject::LoadState");
    // A state record replaces the lists: what was held before is dropped.
    m_arrOnAppearEvents.ReleaseAll();
    m_arrOnDisappearEvents.ReleaseAll();
    ReadOwnPart(r, *main);
    // Consumes the header SaveState wrote. The 1 matches kAppearVersion.
    SkipSecondHeader(r, second, u"CGAppearEffectLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Event-list array operations ----

TRefArray<CGEvent>* CGAppearEffectLevelObject::FindEventList(const char16_t* name) {
    // Maps a parameter name to one of the two lists for the base class's array operations. An
    // unknown name answers null.
    if (ParamNamesEqual(name, u"m_arrOnAppearEvents")) return &m_arrOnAppearEvents;
    if (ParamNamesEqual(name, u"m_arrOnDisappearEvents")) return &m_arrOnDisappearEvents;
    return nullptr;
}

// ---- Properties ----

const CGParamTable* CGAppearEffectLevelObject::GetParamTable() {
    return &s_paramTable;
}

// Two array rows expose the lists. The help row's getter writes fixed help text that names the
// var_appear_obj variable and the default object appear_default.
constinit const CGParamRow CGAppearEffectLevelObject::s_paramRows[] = {
    ParamSection(u"Appear Effect Level Object"),
    ParamRow(u"m_arrOnAppearEvents", EPT_ARRAY, u"On Appear Events"),
    ParamRow(u"m_arrOnDisappearEvents", EPT_ARRAY, u"On Disappear Events"),
    ParamRow(u"str_object_help", EPT_HELP_TEXT, u"Object Help").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(
            u"В событиях для обращения к появляющемуся/исчезающему объекту используйте имя переменной: "
            u"var_appear_obj.\n Имя CGAppearEffectLevelObject-объекта по умолчанию в Templates-фрейме: "
            u"appear_default");
    }),
    ParamSectionEnd(u"__Appear Effect Level Object"),
};
// Rows missing here are looked up in CGLevelObject's table.
constinit const CGParamTable CGAppearEffectLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
