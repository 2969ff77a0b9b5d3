// The logic variables objects set in their own frame: named after the object's ID and a happening
// ("fire_1.OnComplete"), looked up in that frame only and skipped silently when missing.
#pragma once

#include "engine/core/cg_string.h"

namespace DI20 {

class CGLevelObject;

// out = the object's ID followed by suffix.
void BuildObjectVarName(CGLevelObject* object, const char16_t* suffix, CGString& out);
// Sets the frame's variable of that name; false without a frame or such a variable.
bool SetOwnFrameVariable(CGLevelObject* object, const CGString& name, bool value);
// Appends a copy of name to the list.
void AppendVarName(CGStringArray& names, const CGString& name);

} // namespace DI20
