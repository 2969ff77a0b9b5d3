// The particle kinds' tests: a renderer on the null device with the shader stubs, a seeded
// generator, and records written by the systems' own writers and read back.
#pragma once

#include "effect_fixture.h"

#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/core/vertex_ct1.h"
#include "engine/effects/particle_system.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"

#include <cmath>
#include <vector>

namespace effects_test {

class CParticleKindTest : public CDrawnEffectTest {
protected:
    using Bytes = std::vector<uint8_t>;

    CParticleKindTest() : CDrawnEffectTest(true, 5) {}
    // A new system of the kind from the registry.
    template <class T>
    DI20::TRefPtr<T> Kind(int32_t type) {
        return DI20::TRefPtr<T>::Adopt(static_cast<T*>(DI20::CreateParticleSystem(type, m_pRenderer)));
    }
    static Bytes Written(DI20::CParticleSystem* ps) {
        DI20::CGMemFile file(1024, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(DI20::WriteParticleSystem(ps, file));
        return Bytes(file.GetData(), file.GetData() + file.GetSize(false));
    }
    DI20::CParticleSystem* ReadBack(const Bytes& bytes) {
        events_test::CRecordBuilder b;
        b.Bytes(bytes);
        return DI20::ReadParticleSystem(b.File(), m_pRenderer, 1);
    }
    // Every vertex of every particle's square is finite.
    template <class T>
    static bool FiniteQuads(T& ps) {
        for (int32_t i = 0; i < ps.GetParticleCount(); ++i) {
            DI20::CVertexCT1 quad[6];
            ps.BuildParticleQuad(*ps.GetParticle(i), quad);
            for (const auto& v : quad) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
            }
        }
        return true;
    }
    // The split form written and read back.
    DI20::CParticleSystem* SplitRoundTrip(DI20::CParticleSystem* ps) {
        DI20::CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(512, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(DI20::WriteParticleSystemSplit(ps, &second, &main));
        main.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        second.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
        return DI20::ReadParticleSystemSplit(&main, &second, m_pRenderer, 1);
    }
    // Every cut of the record fails to read.
    void ExpectCutsFail(const Bytes& bytes) {
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            DI20::CParticleSystem* read =
                ReadBack(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
            EXPECT_EQ(read, nullptr) << cut;
            if (read) read->Release();
        }
    }
};

} // namespace effects_test
