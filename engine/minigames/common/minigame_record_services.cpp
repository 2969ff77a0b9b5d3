// The services a game takes while its record is read.
#include "engine/minigames/common/minigame_record_services.h"

#include "engine/core/record_io.h"
#include "engine/minigames/common/mini_game.h"

namespace DI20 {

void TakeGameServices(CGMiniGameLevelObject& game, CGERenderer* renderer, CGSndManager* sound,
                      bool createTextures) {
    // The services are set first, so the texture reload below runs with the renderer just handed
    // over.
    game.SetServices(renderer, sound);
    if (createTextures) game.ReloadTextures();
}

bool TakeGameServicesUnlessFailed(CGMiniGameLevelObject& game, const CGRecordReader& r, CGERenderer* renderer,
                                  CGSndManager* sound, bool createTextures) {
    // A failed record leaves the game's services and textures untouched, so no textures are made
    // from media names that did not read.
    if (r.Failed()) return false;
    TakeGameServices(game, renderer, sound, createTextures);
    return true;
}

} // namespace DI20
