// Readers that need a renderer: the level file, effect records and movie files. They run on the
// null drawing device (fuzz::NullRenderer).
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/effects/effect.h"
#include "engine/movie/movie.h"
#include "engine/objects/flight_object_classes.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/picture_text_object_classes.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "platform/win/win_constants.h"

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

void RegisterClasses() {
    RegisterBaseObjectClasses();
    RegisterHintObjectClasses();
    RegisterFlightObjectClasses();
    RegisterPictureAndTextObjectClasses();
    RegisterEffectClasses();
    RegisterMovieClasses();
}

} // namespace

// ---- The level file ----

int FuzzOne_level(const uint8_t* data, size_t size) {
    RegisterClasses();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGLevel* level = new CGLevel();
    if (level->LoadFromFile(nullptr, file, fuzz::NullRenderer(), nullptr, nullptr, nullptr, nullptr)) {
        CGMemFile out(4096, kReadWrite);
        level->WriteLevelDataToFile(out, nullptr, nullptr);
    }
    level->CleanUp();
    level->Release();
    return 0;
}

void FuzzSeeds_level(fuzz::SeedList& seeds) {
    RegisterClasses();
    CGLevel* level = new CGLevel();
    CGMemFile file(4096, kReadWrite);
    level->WriteLevelDataToFile(file, nullptr, nullptr);
    level->CleanUp();
    level->Release();
    seeds.push_back(fuzz::TakeBytes(file));
}

// ---- Effect records ----

int FuzzOne_effects(const uint8_t* data, size_t size) {
    RegisterClasses();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    if (CGEffect* effect = ReadEffect(file, fuzz::NullRenderer(), nullptr, false)) {
        CGMemFile out(4096, kReadWrite);
        effect->Save(out);
        effect->Clear();
        effect->Release();
    }
    return 0;
}

void FuzzSeeds_effects(fuzz::SeedList& seeds) {
    RegisterClasses();
    for (int32_t type = 0; type < 8; ++type) {
        CGEffect* effect = CreateEffect(type);
        if (!effect) continue;
        CGMemFile file(4096, kReadWrite);
        effect->Save(file);
        effect->Clear();
        effect->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    }
}

// ---- Movie files ----

int FuzzOne_movie(const uint8_t* data, size_t size) {
    RegisterClasses();
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    CGMovie* movie = new CGMovie();
    if (movie->Load(file, fuzz::NullRenderer(), nullptr, nullptr, nullptr, nullptr, nullptr)) {
        CGMemFile out(4096, kReadWrite);
        movie->Save(out);
    }
    movie->Clear();
    movie->Release();
    return 0;
}

void FuzzSeeds_movie(fuzz::SeedList& seeds) {
    RegisterClasses();
    CGMovie* movie = new CGMovie();
    CGMemFile file(4096, kReadWrite);
    movie->Save(file);
    movie->Clear();
    movie->Release();
    seeds.push_back(fuzz::TakeBytes(file));
}
