// The levers-and-lights logic.
#include "engine/minigames/logic/lights_trigger_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/index_list_text.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/objects/object_event_lists.h"
#include "engine/objects/scene_control_geometry.h"

namespace DI20 {

namespace {

// Record version of the trigger itself; WriteGame writes it and ReadGame checks it through
// ReadVersion.
constexpr int32_t kLightsVersion = 1;
constexpr int32_t kInputVersion = 1;
// Light records at version 2 carry the true-value byte after the on byte; Load reads that byte
// only when the stored version is 2 or more.
constexpr int32_t kLightVersion = 2;

// Reads a counted list of elements, each behind a presence word; an element that does not read
// fails r.
template <class T>
void ReadElements(CGRecordReader& r, TRefArray<T>& list) {
    // The list is released first, so loading replaces the elements instead of appending to them.
    list.ReleaseAll();
    const int32_t count = r.ReadListCount(4);
    // Reading stops as soon as the reader fails, even if the count promises more elements.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // A false presence word leaves that slot out, so the list can come out shorter than the
        // count: a count of 3 with words 1, 0, 1 gives two elements.
        if (!r.ReadBool32() || !r.Ok()) continue;
        const auto element = TRefPtr<T>::Adopt(new T());
        element->Load(r);
        // An element is appended only when the reader is still good after its Load, so a half-read
        // element never enters the list.
        if (r.Ok()) list.AppendRef(element);
    }
}

template <class T>
void WriteElements(CGRecordWriter& w, const TRefArray<T>& list) {
    // The count includes null slots; each slot gets a presence word and a body only when it is not
    // null, which is the layout ReadElements expects.
    w.WriteInt32(static_cast<int32_t>(list.GetCount()));
    for (uint32_t i = 0; i < list.GetCount() && w.Ok(); ++i) {
        T* element = list.GetAt(i);
        w.WriteBool32(element != nullptr);
        if (element) element->Save(w);
    }
}

} // namespace

// ---- CGLeverInput ----

void CGLeverInput::Save(CGRecordWriter& w) {
    w.WriteInt32(kInputVersion);
    WriteInt32List(w, m_arrLightIndexes);
}

void CGLeverInput::Load(CGRecordReader& r) {
    // The version word is read only to move past it; Clear then empties the list before the
    // indexes are read.
    r.ReadInt32(); // the version is not looked at
    Clear();
    ReadInt32List(r, m_arrLightIndexes);
}

void CGLeverInput::SetLightIndexes(const CGString& text) {
    ReadIndexList(text, m_arrLightIndexes);
}

void CGLeverInput::GetLightIndexes(CGString& out) const {
    WriteIndexList(m_arrLightIndexes, out);
}

constinit const CGParamRow CGLeverInput::s_paramRows[] = {
    ParamSection(u"Lever Input Object"),
    ParamRow(u"m_strLightIndexes", EPT_STRING, u"Light Indexes")
        .Get([](CEditParams* self, void* out) {
            static_cast<CGLeverInput*>(self)->GetLightIndexes(*static_cast<CGString*>(out));
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The setter reports success even when pieces of the text held no number and were
            // skipped.
            static_cast<CGLeverInput*>(self)->SetLightIndexes(*static_cast<const CGString*>(value));
            return true;
        }),
    ParamSectionEnd(u"__Lever Input Object"),
};
constinit const CGParamTable CGLeverInput::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- CGLightStateObject ----

void CGLightStateObject::Clear() {
    // Clear turns the light off but keeps m_blTrueLightValue.
    m_blLightOn = false;
    m_arrONEvents.ReleaseAll();
    m_arrOFFEvents.ReleaseAll();
}

void CGLightStateObject::Save(CGRecordWriter& w) {
    w.WriteInt32(kLightVersion);
    // Field order is on, true value, ON events, OFF events; Load reads them back in the same
    // order.
    w.WriteBool8(m_blLightOn);
    w.WriteBool8(m_blTrueLightValue);
    // The event lists need the file behind the writer; without one the writer is failed instead of
    // writing a record with no event lists.
    if (CGFile* file = w.GetFile()) {
        object_event_lists::Write(w, *file, m_arrONEvents);
        object_event_lists::Write(w, *file, m_arrOFFEvents);
    } else {
        w.Fail(u"light events");
    }
}

void CGLightStateObject::Load(CGRecordReader& r) {
    const int32_t version = r.ReadInt32();
    m_blLightOn = r.ReadBool8();
    // A version 1 record has no true-value byte, so the field keeps its current value (true on a
    // new light).
    if (version >= 2) m_blTrueLightValue = r.ReadBool8();
    CGFile* file = r.GetFile();
    // Without a file the reader is failed and both event lists are left untouched.
    if (!file) {
        r.Fail(u"light events");
        return;
    }
    object_event_lists::Read(r, *file, m_arrONEvents);
    object_event_lists::Read(r, *file, m_arrOFFEvents);
}

SEditArray CGLightStateObject::FindEditArray(const char16_t* name) {
    if (edit_arrays::SameName(name, u"m_arrONEvents")) return edit_arrays::Events(m_arrONEvents);
    if (edit_arrays::SameName(name, u"m_arrOFFEvents")) return edit_arrays::Events(m_arrOFFEvents);
    return SEditArray{};
}

constinit const CGParamRow CGLightStateObject::s_paramRows[] = {
    ParamSection(u"Light State Object"),
    ParamRow(u"m_blLightOn", EPT_BOOL, u"Light ON").Member<&CGLightStateObject::m_blLightOn>(),
    ParamRow(u"m_blTrueLightValue", EPT_BOOL, u"True Light")
        .Member<&CGLightStateObject::m_blTrueLightValue>(),
    ParamRow(u"m_arrONEvents", EPT_ARRAY, u"ON Events"),
    ParamRow(u"m_arrOFFEvents", EPT_ARRAY, u"OFF Events"),
    ParamSectionEnd(u"__Light State Object"),
};
constinit const CGParamTable CGLightStateObject::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- CGLightsTriggerLevelObject ----

CGLightsTriggerLevelObject::CGLightsTriggerLevelObject() : TEditArrayHost(u"lights_trigger_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags);
}

CGLightsTriggerLevelObject::~CGLightsTriggerLevelObject() {
    m_arrLeverInput.ReleaseAll();
    m_arrLightStates.ReleaseAll();
}

void CGLightsTriggerLevelObject::CleanUp() {
    m_strID.Empty();
    m_arrLeverInput.ReleaseAll();
    m_arrLightStates.ReleaseAll();
    CGMiniGameLevelObject::CleanUp();
}

SEditArray CGLightsTriggerLevelObject::FindEditArray(const char16_t* name) {
    if (edit_arrays::SameName(name, u"m_arrLeverInput")) return edit_arrays::Objects(m_arrLeverInput);
    if (edit_arrays::SameName(name, u"m_arrLightStates")) return edit_arrays::Objects(m_arrLightStates);
    return SEditArray{};
}

CGLightStateObject* CGLightsTriggerLevelObject::PeekLight(int32_t index) const {
    // Out-of-range indexes give null: with 3 lights, index 5 is null, and PullLever then skips it.
    if (index < 0 || index >= static_cast<int32_t>(m_arrLightStates.GetCount())) return nullptr;
    return m_arrLightStates.GetAt(static_cast<uint32_t>(index));
}

bool CGLightsTriggerLevelObject::ExecEvents(CGEventArray* events) {
    return ExecEventsAsStored(this, events);
}

void CGLightsTriggerLevelObject::RunLightEvents(CGLightStateObject& light) {
    // The list is chosen by the current state, so callers flip m_blLightOn first; a light just
    // turned on runs its ON events.
    scene_control::SendEventList(this, light.m_blLightOn ? light.m_arrONEvents : light.m_arrOFFEvents);
}

bool CGLightsTriggerLevelObject::PullLever(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_arrLeverInput.GetCount())) return false;
    // The input is held by a reference for the whole loop while the events run.
    TRefPtr<CGLeverInput> input(m_arrLeverInput.GetAt(static_cast<uint32_t>(index)));
    if (!input) return false;
    // Only the toggled lights are compared, so an input whose list is empty or names only missing
    // lights still sets AutoLogic.
    bool match = true;
    for (uint32_t i = 0; i < input->m_arrLightIndexes.GetCount(); ++i) {
        TRefPtr<CGLightStateObject> light(PeekLight(input->m_arrLightIndexes.GetAt(i)));
        if (!light) continue;
        // Every listed light toggles and runs its events, even once match is already false. A
        // duplicate index toggles twice: "1,1" turns light 1 on, then off again.
        light->m_blLightOn = !light->m_blLightOn;
        match = match && light->m_blLightOn == light->m_blTrueLightValue;
        RunLightEvents(*light);
    }
    // The lights that this input did not touch are never checked here.
    if (match) ChangeFlags(EGLevObjFlags_AutoLogic, 0);
    // The result is false on every path.
    return false;
}

void CGLightsTriggerLevelObject::Solve() {
    // Every light is set and runs its events, even one that already shows its true value; null
    // slots are skipped.
    for (uint32_t i = 0; i < m_arrLightStates.GetCount(); ++i) {
        TRefPtr<CGLightStateObject> light(m_arrLightStates.GetAt(i));
        if (!light) continue;
        light->m_blLightOn = light->m_blTrueLightValue;
        RunLightEvents(*light);
    }
    // AutoLogic is set without any comparison.
    ChangeFlags(EGLevObjFlags_AutoLogic, 0);
}

bool CGLightsTriggerLevelObject::OnCommandString(const CGString& command) {
    // Base commands are tried first; any other text is read as a lever index. True is returned for
    // every command, so no command passes on unhandled.
    if (CGMiniGameLevelObject::OnCommandString(command)) return true;
    PullLever(ReadCommandNumber(command));
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGLightsTriggerLevelObject)

void CGLightsTriggerLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The record order is version, ID, inputs, lights; ReadGame reads them back in this order.
    WriteVersion(w, state, kLightsVersion);
    w.WriteString(m_strID);
    WriteElements(w, m_arrLeverInput);
    WriteElements(w, m_arrLightStates);
}

void CGLightsTriggerLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    (void)createResources;
    ReadVersion(r, state, kLightsVersion);
    r.ReadString(m_strID);
    SetServices(renderer, sound);
    ReadElements(r, m_arrLeverInput);
    ReadElements(r, m_arrLightStates);
}

constinit const CGParamRow CGLightsTriggerLevelObject::s_paramRows[] = {
    ParamSection(u"LightsTrigger Level Object"),
    ParamRow(u"m_arrLeverInput", EPT_ARRAY, u"Lever Input"),
    ParamRow(u"m_arrLightStates", EPT_ARRAY, u"Light States"),
    ParamSectionEnd(u"__LightsTrigger Level Object"),
};
// This table chains to the level-object table, so the base rows come with it; the element tables
// have no parent.
constinit const CGParamTable CGLightsTriggerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
