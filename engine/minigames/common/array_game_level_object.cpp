// The editor's element arrays of a game.
#include "engine/minigames/common/array_game_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"

namespace DI20 {

// Saves the base state first. w writes the main file; s writes the second file when it is open and
// otherwise the main file too. Objects go only into an open second file. Success needs both
// writers to be ok.
bool CGArrayGameLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    const bool haveSecond = second && second->IsOpen();
    CGRecordWriter s(haveSecond ? *second : *main, RecordNames().szSaveState);
    if (haveSecond) WriteObjects(s);
    WriteStateTail(w, haveSecond ? &s : nullptr);
    return w.Ok() && s.Ok();
}

bool CGArrayGameLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                       CGSndManager* sound, int32_t flag) {
    // OnStateHeadRead runs after the base has read its head and before these readers are made.
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    OnStateHeadRead();
    CGRecordReader r(*main, RecordNames().szLoadState);
    const bool haveSecond = second && second->IsOpen();
    CGRecordReader s(haveSecond ? *second : *main, RecordNames().szLoadState);
    // Objects are read, and sounds reloaded, only when a second file is open.
    if (haveSecond) {
        ReadObjects(s, renderer, flag != 0);
        LoadSounds();
    }
    // The tail is read only if neither reader has failed.
    if (r.Ok() && s.Ok()) ReadStateTail(r, haveSecond ? &s : nullptr, renderer, sound, flag != 0);
    return r.Ok() && s.Ok();
}

} // namespace DI20
