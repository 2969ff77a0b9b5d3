// DI20::CGPipeGameLevelObject: what the two turn-the-pieces puzzles share (the sector pipe and the
// quarter-turn pipe) over the geometry games' base: the flag words they are made with (input, and
// AutoLogic made available), their one effect sound, loaded again whenever the services are set,
// the opening of their clean-up and the depth they report.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"

namespace DI20 {

class CGPipeGameLevelObject : public CGGeometryGameLevelObject {
public:
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    float GetRealZ() override { return m_vPos.z; }
    bool LoadSounds() override;

    CGBassSound* PeekSound() const { return m_pSound; }

    CGString m_strSndFilename;

protected:
    CGPipeGameLevelObject(const char16_t* idPrefix, int32_t classID);
    ~CGPipeGameLevelObject() override;

    // The sound released, then the family base's clean-up; the flags and the properties stay.
    void CleanUpPipe();

    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20
