// The record tail of the environment-board games.
#include "engine/minigames/cell_matrix/env_board_record.h"

#include "engine/core/record_io.h"
#include "engine/minigames/common/level_record_parts.h"

namespace DI20 {

// A level record (state false) writes the geometries and particle systems before the two sound
// names. A state record writes the two sound names and then the positions.
void CGEnvBoardRecordLevelObject::WriteEnvBoardTail(CGRecordWriter& w, bool state, const char16_t* step) {
    if (!state) {
        WriteEnvGeometries(w, EnvGeometries(), step);
        WriteLevelParticles(w, state, ParticleSlots());
    }
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strSndResetFilename);
    if (state) WriteEnvPositions(w);
}

// This must read fields in exactly the order WriteEnvBoardTail writes them for the same state
// value, or every later field is misread. The step string goes only to the geometry reader.
void CGEnvBoardRecordLevelObject::ReadEnvBoardTail(CGRecordReader& r, bool state, CGERenderer* renderer,
                                                   bool build, const char16_t* step) {
    if (!state) {
        ReadEnvGeometries(r, EnvGeometries(), renderer, build, step);
        ReadLevelParticles(r, state, ParticleSlots(), renderer, build);
    }
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strSndResetFilename);
    if (state) ReadEnvPositions(r);
}

} // namespace DI20
