// The editor's element arrays of a game.
#include "engine/minigames/array_game_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"

namespace DI20 {

// Scans the list that EditArrays() returns, comparing names with ParamNamesEqual, and copies the
// first match into out. If two entries share a name, only the first is ever used. When nothing
// matches, out is left as it was and every caller passes the request on to CGMiniGameLevelObject.
bool CGArrayGameLevelObject::FindArray(const char16_t* name, SMiniGameArray& out) {
    for (const SMiniGameArray& a : EditArrays()) {
        if (ParamNamesEqual(name, a.szName)) {
            out = a;
            return true;
        }
    }
    return false;
}

int32_t CGArrayGameLevelObject::GetArrayElementType(const char16_t* name) {
    SMiniGameArray a;
    // Every array the game lists in EditArrays reports EPT_OBJECT as its element type, whatever T
    // it was bound with. Any other name gets the base class's answer.
    return FindArray(name, a) ? EPT_OBJECT : CGMiniGameLevelObject::GetArrayElementType(name);
}

int32_t CGArrayGameLevelObject::GetArraySize(const char16_t* name) {
    SMiniGameArray a;
    // For arrays built with MiniGameArray, pfnSize is the TRefArray's GetCount() cast to int32_t.
    return FindArray(name, a) ? a.pfnSize(a.pArray) : CGMiniGameLevelObject::GetArraySize(name);
}

bool CGArrayGameLevelObject::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    SMiniGameArray a;
    return FindArray(name, a) ? a.pfnGet(a.pArray, index, value)
                              : CGMiniGameLevelObject::GetArrayElement(name, index, value);
}

int32_t CGArrayGameLevelObject::AddArrayElement(const char16_t* name) {
    SMiniGameArray a;
    // Returns whatever the bound pfnAdd returns. AddCell in the orbox puzzle treats this value as
    // the new element's index.
    return FindArray(name, a) ? a.pfnAdd(a.pArray) : CGMiniGameLevelObject::AddArrayElement(name);
}

bool CGArrayGameLevelObject::InsertArrayElement(const char16_t* name, int32_t index) {
    SMiniGameArray a;
    return FindArray(name, a) ? a.pfnInsert(a.pArray, index)
                              : CGMiniGameLevelObject::InsertArrayElement(name, index);
}

bool CGArrayGameLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    SMiniGameArray a;
    return FindArray(name, a) ? a.pfnRemove(a.pArray, index)
                              : CGMiniGameLevelObject::RemoveArrayElement(name, index);
}

bool CGArrayGameLevelObject::ClearArray(const char16_t* name) {
    SMiniGameArray a;
    if (!FindArray(name, a)) return CGMiniGameLevelObject::ClearArray(name);
    // pfnClear returns nothing, so clearing a found array always reports success.
    a.pfnClear(a.pArray);
    return true;
}

bool CGArrayGameLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    SMiniGameArray a;
    return FindArray(name, a) ? a.pfnSwap(a.pArray, i, j)
                              : CGMiniGameLevelObject::SwapArrayElements(name, i, j);
}

bool CGArrayGameLevelObject::SaveState(CGFile* main, CGFile* second) {
    // If the base part fails, nothing of this class's record is written.
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    const bool haveSecond = second && second->IsOpen();
    // Without an open second stream, s writes to the main file instead. WriteObjects is then
    // skipped, and the tail gets nullptr in place of a second writer.
    CGRecordWriter s(haveSecond ? *second : *main, RecordNames().szSaveState);
    if (haveSecond) WriteObjects(s);
    WriteStateTail(w, haveSecond ? &s : nullptr);
    // Success needs both writers to be Ok. When there is no second stream, both of them write to
    // the main file.
    return w.Ok() && s.Ok();
}

bool CGArrayGameLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                       CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // This hook runs after the base state is read and before either record reader is opened.
    OnStateHeadRead();
    CGRecordReader r(*main, RecordNames().szLoadState);
    const bool haveSecond = second && second->IsOpen();
    CGRecordReader s(haveSecond ? *second : *main, RecordNames().szLoadState);
    if (haveSecond) {
        // The nonzero int flag becomes the bool build flag. The sounds are loaded again only after
        // the objects of the second stream have been read.
        ReadObjects(s, renderer, flag != 0);
        LoadSounds();
    }
    // The tail is read only when both readers are still Ok, so a failure in the objects skips it.
    if (r.Ok() && s.Ok()) ReadStateTail(r, haveSecond ? &s : nullptr, renderer, sound, flag != 0);
    return r.Ok() && s.Ok();
}

} // namespace DI20
