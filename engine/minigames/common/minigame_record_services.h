// The services a game takes while its record is read: the renderer and the sound manager handed to
// the reader, and the textures made when the reader asks for them.
#pragma once

namespace DI20 {

class CGERenderer;
class CGMiniGameLevelObject;
class CGRecordReader;
class CGSndManager;

// Sets the game's services, then makes its textures when createTextures is set.
void TakeGameServices(CGMiniGameLevelObject& game, CGERenderer* renderer, CGSndManager* sound,
                      bool createTextures);
// The same once the fields naming the game's media are read; a record that has already failed
// takes nothing and answers false (the reader stops there).
bool TakeGameServicesUnlessFailed(CGMiniGameLevelObject& game, const CGRecordReader& r, CGERenderer* renderer,
                                  CGSndManager* sound, bool createTextures);

} // namespace DI20
