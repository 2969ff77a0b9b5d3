// The optional effect fields of the mini-games' records.
#include "engine/minigames/minigame_effect_records.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"

namespace DI20 {

// The presence word is written even when the writer has already failed. The particle record
// follows only for a system on a writer that is still good. A writer without a file, or a particle
// record that does not write, fails w with the step "particle system".
void WriteGameEffect(CGRecordWriter& w, CParticleSystem* system) {
    w.WriteBool32(system != nullptr);
    if (system && w.Ok() && (!w.GetFile() || !WriteParticleSystem(system, *w.GetFile())))
        w.Fail(u"particle system");
}

// An absent system, or a reader that has already failed, gives null without reading further. The
// build flag reaches ReadParticleSystem as 1 or 0. Reset runs only when asked, after a good read.
CParticleSystem* ReadGameEffect(CGRecordReader& r, CGERenderer* renderer, bool build, bool reset) {
    if (!r.ReadBool32() || !r.Ok()) return nullptr;
    CParticleSystem* system =
        r.GetFile() ? ReadParticleSystem(*r.GetFile(), renderer, build ? 1 : 0) : nullptr;
    if (!system) {
        r.Fail(u"particle system");
        return nullptr;
    }
    if (reset) system->Reset();
    return system;
}

} // namespace DI20
