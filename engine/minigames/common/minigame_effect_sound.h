// The sounds of the mini-games: a sample of the effects volume group, asked of the sound manager
// by file name.
#pragma once

namespace DI20 {

class CGBassSound;
class CGSndManager;
class CGString;

// The effect sound of that name (a new reference); null without a manager or a name, or when the
// manager has none.
CGBassSound* GetEffectSound(CGSndManager* sound, const CGString& name);

} // namespace DI20
