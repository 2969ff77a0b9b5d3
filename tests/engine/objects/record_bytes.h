// Record helpers of the object suites: an object's level record as bytes, an object read back from
// bytes through the factory, and a capture of failure log lines.
#pragma once

#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/objects/level_object.h"
#include "platform/win/win_constants.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace objects_test {

inline std::vector<uint8_t> FileBytes(DI20::CGMemFile& file) {
    const uint32_t size = file.GetSize(false);
    std::vector<uint8_t> out(size);
    if (size) std::memcpy(out.data(), file.GetData(), size);
    return out;
}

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

// Reads one object through the factory; *consumed (optional) receives the read position.
inline DI20::CGLevelObject* ReadBytes(const std::vector<uint8_t>& bytes, uint32_t* consumed = nullptr) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    DI20::CGLevelObject* object = DI20::CGLevelObject::ReadObjectFromFile(file, nullptr, nullptr, 0);
    if (consumed) *consumed = static_cast<uint32_t>(file.Tell());
    return object;
}

// Collects the failure lines written while it lives.
using testsupport::CLogCapture;

} // namespace objects_test
