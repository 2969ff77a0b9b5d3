// Event records, channel-data packets and level-object records through their factories.
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/objects/flight_object_classes.h"
#include "engine/objects/hint_level_object.h"
#include "engine/objects/level_object.h"
#include "platform/win/win_constants.h"

using namespace DI20;

namespace {

constexpr uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Reads records one after the other until one fails, saving each back.
template <class TRead>
void ReadAll(const uint8_t* data, size_t size, TRead read) {
    CGMemFile file(4096, kReadWrite);
    fuzz::FillMemFile(file, data, size);
    while (read(file)) {}
}

void RegisterObjectClasses() {
    RegisterBaseObjectClasses();
    RegisterHintObjectClasses();
    RegisterFlightObjectClasses();
}

} // namespace

// ---- Events ----

int FuzzOne_events(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGEvent* event = CGEvent::ReadEventFromFile(file);
        if (!event) return false;
        CGMemFile out(4096, kReadWrite);
        event->Save(out);
        CGEvent* clone = event->Clone();
        if (clone) clone->Release();
        event->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_events(fuzz::SeedList& seeds) {
    for (int32_t type = 0; type < CGEvent::GetEventTypeCount(); ++type) {
        CGEvent* event = CGEvent::CreateEvent(type);
        if (!event) continue;
        CGMemFile file(4096, kReadWrite);
        event->Save(file);
        event->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    }
}

// ---- Channel data ----

int FuzzOne_chanel(const uint8_t* data, size_t size) {
    ReadAll(data, size, [](CGMemFile& file) {
        CGChanelData* packet = ReadChanelData(file);
        if (!packet) return false;
        CGMemFile out(4096, kReadWrite);
        packet->Save(out);
        packet->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_chanel(fuzz::SeedList& seeds) {
    for (int32_t kind = 1; kind <= kChanelDataKindCount; ++kind) {
        CGChanelData* packet = CreateChanelData(kind);
        if (!packet) continue;
        CGMemFile file(4096, kReadWrite);
        packet->Save(file);
        packet->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    }
}

// ---- Level objects ----

int FuzzOne_objects(const uint8_t* data, size_t size) {
    RegisterObjectClasses();
    ReadAll(data, size, [](CGMemFile& file) {
        CGLevelObject* object = CGLevelObject::ReadObjectFromFile(file, nullptr, nullptr, 0);
        if (!object) return false;
        CGMemFile out(4096, kReadWrite);
        object->Save(out);
        object->CleanUp();
        object->Release();
        return true;
    });
    return 0;
}

void FuzzSeeds_objects(fuzz::SeedList& seeds) {
    RegisterObjectClasses();
    auto add = [&seeds](int32_t classId) {
        CGLevelObject* object = CGLevelObject::CreateObject(classId);
        if (!object) return;
        CGMemFile file(4096, kReadWrite);
        object->Save(file);
        object->CleanUp();
        object->Release();
        seeds.push_back(fuzz::TakeBytes(file));
    };
    for (int32_t id = EGLevObjCLSID_GLevelObject; id <= EGLevObjCLSID_LastBase; ++id)
        add(id);
    for (int32_t id = EGLevObjCLSID_FirstExt; id <= EGLevObjCLSID_LastExt; ++id)
        add(id);
}
