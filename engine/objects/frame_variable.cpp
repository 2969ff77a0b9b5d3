// Logic variables of an object's own frame.
#include "engine/objects/frame_variable.h"

#include "engine/objects/level_object.h"

namespace DI20 {

void BuildObjectVarName(CGLevelObject* object, const char16_t* suffix, CGString& out) {
    out.Empty();
    // A null ID is written as an empty string, so the name is then the suffix alone, for example
    // just ".OnComplete".
    out.Append(object->GetID() ? object->GetID() : u"");
    out.Append(suffix);
}

bool SetOwnFrameVariable(CGLevelObject* object, const CGString& name, bool value) {
    // An empty name is turned away before any lookup in the frame.
    if (!object->PeekFrame() || !name.HasText()) return false;
    IGLogicVariable* variable = object->PeekFrame()->FindLogicVariable(name.GetText());
    if (!variable) return false;
    variable->SetValue(value);
    // The reference FindLogicVariable handed out is given back once the value is set.
    variable->Release();
    return true;
}

void AppendVarName(CGStringArray& names, const CGString& name) {
    auto* copy = new CGString;
    copy->Assign(name);
    // When the array does not take the pointer, the copy is deleted here; on success the array
    // holds it.
    if (!names.AddPointer(copy)) delete copy;
}

} // namespace DI20
