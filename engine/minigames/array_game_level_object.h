// DI20::CGArrayGameLevelObject: a mini-game whose counted element arrays the editor edits by
// property name (count, get, add a default element, remove, clear, swap). The game names its arrays
// in EditArrays; every other name goes to the family's base. Its state record keeps the objects
// (geometries, particle systems, scenery) in the second stream after the version word, and the
// sounds are loaded again once that stream was read.
#pragma once

#include "engine/minigames/mini_game.h"
#include "engine/minigames/minigame_arrays.h"

#include <vector>

namespace DI20 {

// One named array, its operations bound to its element type.
struct SMiniGameArray {
    const char16_t* szName;
    void* pArray;
    int32_t (*pfnSize)(void* array);
    bool (*pfnGet)(void* array, int32_t index, CEditParamValue& value);
    int32_t (*pfnAdd)(void* array);
    bool (*pfnRemove)(void* array, int32_t index);
    void (*pfnClear)(void* array);
    bool (*pfnSwap)(void* array, int32_t i, int32_t j);
    bool (*pfnInsert)(void* array, int32_t index);
};

template <class T>
SMiniGameArray MiniGameArray(const char16_t* name, TRefArray<T>& array) {
    using Ops = SMiniGameArrayOps<T>;
    return SMiniGameArray{
        name,
        &array,
        [](void* a) { return static_cast<int32_t>(static_cast<TRefArray<T>*>(a)->GetCount()); },
        [](void* a, int32_t i, CEditParamValue& v) { return Ops::Get(*static_cast<TRefArray<T>*>(a), i, v); },
        [](void* a) { return Ops::Add(*static_cast<TRefArray<T>*>(a)); },
        [](void* a, int32_t i) { return Ops::Remove(*static_cast<TRefArray<T>*>(a), i); },
        [](void* a) { static_cast<TRefArray<T>*>(a)->ReleaseItems(); },
        [](void* a, int32_t i, int32_t j) { return Ops::Swap(*static_cast<TRefArray<T>*>(a), i, j); },
        [](void* a, int32_t i) { return Ops::Insert(*static_cast<TRefArray<T>*>(a), i); },
    };
}

class CGArrayGameLevelObject : public CGMiniGameLevelObject {
public:
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    int32_t AddArrayElement(const char16_t* name) override;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override;
    bool SaveState(CGFile* main, CGFile* second) override;
    bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                   int32_t flag) override;

protected:
    using CGMiniGameLevelObject::CGMiniGameLevelObject;

    virtual std::vector<SMiniGameArray> EditArrays() = 0;
    // The objects of the second stream.
    virtual void WriteObjects(CGRecordWriter&) {}
    virtual void ReadObjects(CGRecordReader&, CGERenderer*, bool) {}
    // What the state record keeps after the objects: in the main stream and, when given, the
    // second; read after the main stream's head was read (OnStateHeadRead).
    virtual void WriteStateTail(CGRecordWriter&, CGRecordWriter*) {}
    virtual void ReadStateTail(CGRecordReader&, CGRecordReader*, CGERenderer*, CGSndManager*, bool) {}
    virtual void OnStateHeadRead() {}

private:
    // The array of that name, or false.
    bool FindArray(const char16_t* name, SMiniGameArray& out);
};

} // namespace DI20
