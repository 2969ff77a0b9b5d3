// DI20::CGAppearEffectLevelObject (class id 39): a template that dresses every object that shows or
// hides. When an object handles an appear event it asks the appear effect object of the templates
// frame ("appear_default") to run its appear or disappear list for it; a list's events that address
// the object "var_appear_obj" through a variable reach the appearing object as clones, the others
// are sent as they are. It draws nothing.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/events/event.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGAppearEffectLevelObject : public CGLevelObject {
public:
    CGAppearEffectLevelObject();

    // Runs the appear list (appear true) or the disappear list for target (may be null: the events
    // are then sent without a frame) through the VM of this object's frame. False without a frame
    // or VM; the stored events are never changed.
    bool RunEvents(CGLevelObject* target, bool appear);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override {
        m_strID.Assign(id);
        NoteNameChange();
    }
    // The base clean-up, then both lists released; the ID stays.
    void CleanUp() override;
    // ID + "_clone", the common properties and clones of every event.
    CGAppearEffectLevelObject* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) override;
    bool SaveState(CGFile* main, CGFile* second) override;
    bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                   int32_t flag) override;

    int32_t GetClassID() override { return 1111; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override;
    int32_t GetArrayKindCount(const char16_t* name) override;
    int32_t GetArrayKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetArrayKindName(const char16_t* name, int32_t index) override;
    int32_t AddArrayElementOfKind(const char16_t* name, int32_t classId) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strID;
    TRefArray<CGEvent> m_arrOnAppearEvents;
    TRefArray<CGEvent> m_arrOnDisappearEvents;

protected:
    ~CGAppearEffectLevelObject() override;

private:
    TRefArray<CGEvent>* FindEventList(const char16_t* name);
    void WriteOwnPart(CGRecordWriter& w, CGFile& file);
    void ReadOwnPart(CGRecordReader& r, CGFile& file);
};

} // namespace DI20
