// DI20::CGArrayGameLevelObject: a mini-game whose counted element arrays the editor edits by
// property name (EditArrays of the family's base). Its state record keeps the objects
// (geometries, particle systems, scenery) in the second stream after the version word, and the
// sounds are loaded again once that stream was read.
#pragma once

#include "engine/minigames/common/mini_game.h"

#include <vector>

namespace DI20 {

class CGArrayGameLevelObject : public CGMiniGameLevelObject {
public:
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

protected:
    using CGMiniGameLevelObject::CGMiniGameLevelObject;

    std::vector<SMiniGameArray> EditArrays() override = 0;
    // The objects of the second stream.
    virtual void WriteObjects(CGRecordWriter&) {}
    virtual void ReadObjects(CGRecordReader&, CGERenderer*, bool) {}
    // What the state record keeps after the objects: in the main stream and, when given, the
    // second; read after the main stream's head was read (OnStateHeadRead).
    virtual void WriteStateTail(CGRecordWriter&, CGRecordWriter*) {}
    virtual void ReadStateTail(CGRecordReader&, CGRecordReader*, CGERenderer*, CGSndManager*, bool) {}
    virtual void OnStateHeadRead() {}
};

} // namespace DI20
