// Mini-game records through the object factory: each read record is saved back, its game started,
// updated and drawn on the null device, so a stored size or count that would make the start, an
// update or a frame stall shows here.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/objects/level_object.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/param_values.h"

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

} // namespace

void FuzzSetUp_minigames() {
    RegisterMiniGameClasses();
    fuzz::NullRenderer();
}

int FuzzOne_minigames(const uint8_t* data, size_t size) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGERenderer* renderer = fuzz::NullRenderer();
    while (CGLevelObject* object = CGLevelObject::ReadObjectFromFile(file, renderer, nullptr, 0)) {
        CGMemFile out(4096, kReadWrite);
        object->Save(out);
        object->Start();
        for (int32_t tick = 1; tick <= 3; ++tick)
            object->OnTimeUpdate(tick, 0.05f);
        fuzz::DrawFrame([object](CGERenderer* shown) { object->Render(shown); });
        object->CleanUp();
        object->Release();
    }
    return 0;
}

void FuzzSeeds_minigames(fuzz::SeedList& seeds) {
    for (int32_t i = 0; i < GetMiniGameClassCount(); ++i) {
        CGLevelObject* object = CGLevelObject::CreateObject(GetMiniGameClassID(i));
        if (!object) continue;
        testsupport::SIntValue three(3);
        object->SetParam(u"m_nRows", three);
        object->SetParam(u"m_nCols", three);
        object->Start();
        CGMemFile file(4096, kReadWrite);
        object->Save(file);
        object->CleanUp();
        object->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    }
}
