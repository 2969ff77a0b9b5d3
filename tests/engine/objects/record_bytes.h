// Record helpers of the object suites: an object's level record as bytes, an object read back from
// bytes through the factory, and a capture of failure log lines.
#pragma once

#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/objects/level_object.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/byte_stream.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace objects_test {

using testsupport::FileBytes;

// The whole level record (class id first).
inline std::vector<uint8_t> SaveBytes(DI20::CGLevelObject* object) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(object->Save(file));
    return FileBytes(file);
}

// Only the common part every object writes (class id, version and the base fields).
inline std::vector<uint8_t> BaseBytes(DI20::CGLevelObject* object) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(object->DI20::CGLevelObject::Save(file));
    return FileBytes(file);
}

// Reads one object through the factory (with renderer, optional); *consumed (optional) receives the
// read position.
inline DI20::CGLevelObject* ReadBytes(const std::vector<uint8_t>& bytes, uint32_t* consumed = nullptr,
                                      DI20::CGERenderer* renderer = nullptr) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    DI20::CGLevelObject* object = DI20::CGLevelObject::ReadObjectFromFile(file, renderer, nullptr, 0);
    if (consumed) *consumed = static_cast<uint32_t>(file.Tell());
    return object;
}

// Saves the object's state into two new streams and reads it back through the factory (with these
// services, flag 0); null when the save (a recorded failure) or the read fails.
inline DI20::CGLevelObject* ReadStateBack(DI20::CGLevelObject* object, DI20::CGERenderer* renderer = nullptr,
                                          DI20::CGSndManager* sound = nullptr) {
    DI20::CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(256, GENERIC_READ | GENERIC_WRITE);
    const bool saved = object->SaveState(&main, &second);
    EXPECT_TRUE(saved);
    if (!saved) return nullptr;
    main.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    second.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    return DI20::CGLevelObject::ReadObjectStateFromFile(&main, &second, renderer, sound, 0);
}

// Reads one object through the factory expecting the whole record used and an object of class T;
// null, with a recorded failure, when the read is refused or makes another class.
template <class T>
T* ReadWholeAs(const std::vector<uint8_t>& bytes) {
    uint32_t consumed = 0;
    DI20::CGLevelObject* read = ReadBytes(bytes, &consumed);
    EXPECT_NE(read, nullptr);
    if (!read) return nullptr;
    EXPECT_EQ(consumed, bytes.size());
    T* object = dynamic_cast<T*>(read);
    if (!object) {
        ADD_FAILURE() << "the record made another class";
        read->CleanUp();
        read->Release();
    }
    return object;
}

// Collects the failure lines written while it lives.
using testsupport::CLogCapture;

} // namespace objects_test
