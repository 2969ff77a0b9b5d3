// The ID, file names and place head of a mini-game record.
#include "engine/minigames/common/minigame_names_head.h"

#include "engine/core/record_io.h"
#include "engine/minigames/common/mini_game.h"

namespace DI20 {

// The fields go ID, then the names in list order, then position and rect; nothing marks where one
// ends, so a reader giving other names or another count reads the wrong fields.
void WriteGameNamesHead(CGRecordWriter& w, const CGMiniGameLevelObject& game,
                        std::initializer_list<const CGString*> names) {
    w.WriteString(game.m_strID);
    for (const CGString* name : names)
        w.WriteString(*name);
    w.WriteVec3(game.m_vPos);
    w.WriteRect(game.m_rcGame);
}

void ReadGameNamesHead(CGRecordReader& r, CGMiniGameLevelObject& game,
                       std::initializer_list<CGString*> names) {
    r.ReadString(game.m_strID);
    for (CGString* name : names)
        r.ReadString(*name);
    // The place is read after every name, as the writer wrote it.
    game.m_vPos = r.ReadVec3();
    game.m_rcGame = r.ReadRect();
}

} // namespace DI20
