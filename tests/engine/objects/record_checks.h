// Record checks shared by the scene-utility suites: a level record and a state record written,
// read through the factory and written again byte for byte, and a level record cut at every byte
// refused without a crash.
#pragma once

#include "engine/core/mem_file.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace objects_test {

// Writes the level record, reads it back, writes the copy and compares; answers the copy (one
// reference, null when the read failed).
inline DI20::CGLevelObject* LevelRoundTrip(DI20::CGLevelObject* object, DI20::CGERenderer* renderer = nullptr,
                                           DI20::CGSndManager* sound = nullptr) {
    const std::vector<uint8_t> bytes = SaveBytes(object);
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    DI20::CGLevelObject* copy = DI20::CGLevelObject::ReadObjectFromFile(file, renderer, sound, 1);
    EXPECT_NE(copy, nullptr);
    if (!copy) return nullptr;
    EXPECT_EQ(file.Tell(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(SaveBytes(copy), bytes);
    return copy;
}

// The same for the state record (both streams): the base part stores where the previous read found
// its block, so the second writing on must be byte-identical. Answers the last copy.
inline void SaveStateStreams(DI20::CGLevelObject* object, std::vector<uint8_t>& main,
                             std::vector<uint8_t>& second) {
    DI20::CGMemFile mainFile(256, GENERIC_READ | GENERIC_WRITE);
    DI20::CGMemFile secondFile(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(object->SaveState(&mainFile, &secondFile));
    main = FileBytes(mainFile);
    second = FileBytes(secondFile);
}

inline DI20::CGLevelObject* ReadStateStreams(const std::vector<uint8_t>& main,
                                             const std::vector<uint8_t>& second, DI20::CGERenderer* renderer,
                                             DI20::CGSndManager* sound) {
    DI20::CGMemFile mainFile(256, GENERIC_READ | GENERIC_WRITE);
    DI20::CGMemFile secondFile(256, GENERIC_READ | GENERIC_WRITE);
    mainFile.Write(main.data(), static_cast<uint32_t>(main.size()));
    if (!second.empty()) secondFile.Write(second.data(), static_cast<uint32_t>(second.size()));
    mainFile.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    secondFile.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    DI20::CGLevelObject* copy =
        DI20::CGLevelObject::ReadObjectStateFromFile(&mainFile, &secondFile, renderer, sound, 1);
    EXPECT_NE(copy, nullptr);
    if (copy) {
        EXPECT_EQ(mainFile.Tell(), static_cast<uint32_t>(main.size()));
        EXPECT_EQ(secondFile.Tell(), static_cast<uint32_t>(second.size()));
    }
    return copy;
}

inline DI20::CGLevelObject* StateRoundTrip(DI20::CGLevelObject* object, DI20::CGERenderer* renderer = nullptr,
                                           DI20::CGSndManager* sound = nullptr) {
    std::vector<uint8_t> main1, second1, main2, second2, main3, second3;
    SaveStateStreams(object, main1, second1);
    DI20::CGLevelObject* copy = ReadStateStreams(main1, second1, renderer, sound);
    if (!copy) return nullptr;
    SaveStateStreams(copy, main2, second2);
    EXPECT_EQ(main2.size(), main1.size());
    EXPECT_EQ(second2, second1);
    DI20::CGLevelObject* copy2 = ReadStateStreams(main2, second2, renderer, sound);
    Destroy(copy);
    if (!copy2) return nullptr;
    SaveStateStreams(copy2, main3, second3);
    EXPECT_EQ(main3, main2);
    EXPECT_EQ(second3, second2);
    return copy2;
}

// Reads one level record through the factory with these services; null when refused.
inline DI20::CGLevelObject* ReadBytesWith(const std::vector<uint8_t>& bytes, DI20::CGERenderer* renderer,
                                          DI20::CGSndManager* sound) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
    return DI20::CGLevelObject::ReadObjectFromFile(file, renderer, sound, 1);
}

// Every proper prefix of bytes is refused (null) by read, a reader of the suite (which may give
// the objects its services); the failure lines are captured.
template <class Read>
void ExpectEveryCutRefusedBy(const std::vector<uint8_t>& bytes, Read read) {
    CLogCapture log;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto* object =
            read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(object, nullptr) << "cut at " << cut << " of " << bytes.size();
        Destroy(object);
    }
}

// Every proper prefix of bytes is refused (null) by the factory, each with a failure line.
inline void ExpectEveryCutRefusedWithALogLine(const std::vector<uint8_t>& bytes) {
    ExpectEveryCutRefusedBy(bytes, [](const std::vector<uint8_t>& part) {
        CLogCapture log;
        DI20::CGLevelObject* read = ReadBytes(part);
        EXPECT_FALSE(log.lines.empty()) << "cut at " << part.size();
        return read;
    });
}

// Every proper prefix of the object's level record is refused (null) by the factory.
inline void ExpectEveryCutRefused(DI20::CGLevelObject* object) {
    ExpectEveryCutRefusedBy(SaveBytes(object),
                            [](const std::vector<uint8_t>& part) { return ReadBytes(part); });
}

} // namespace objects_test
