// Shared helpers of the events suite: saving to bytes, loading from bytes, the round trip, and
// loading every cut of a record.
#pragma once

#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/ref_counter.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/byte_stream.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace events_test {

using testsupport::FileBytes;

// A readable stream holding bytes, positioned at the start.
inline void FillFile(DI20::CGMemFile& file, const std::vector<uint8_t>& bytes, size_t count) {
    if (count) file.Write(bytes.data(), static_cast<uint32_t>(count));
    file.Seek(0, DI20::SEEK_ORIGIN_BEGIN);
}

// The bytes object.Save writes (an event, array, packet, system command or message array).
template <class T>
std::vector<uint8_t> SaveBytes(T& object) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(object.Save(file));
    return FileBytes(file);
}

// Silences failure lines while alive (the bad-input tests expect many).
using CQuietLog = testsupport::CLogCapture;

inline DI20::TRefPtr<DI20::CGEvent> LoadEvent(const std::vector<uint8_t>& bytes) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    FillFile(file, bytes, bytes.size());
    return DI20::TRefPtr<DI20::CGEvent>::Adopt(DI20::CGEvent::ReadEventFromFile(file));
}

inline DI20::TRefPtr<DI20::CGChanelData> LoadPacket(const std::vector<uint8_t>& bytes) {
    DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    FillFile(file, bytes, bytes.size());
    return DI20::TRefPtr<DI20::CGChanelData>::Adopt(DI20::ReadChanelData(file));
}

// Saves event, reads it back and saves again: both records must be byte-identical. Answers the
// loaded event.
inline DI20::TRefPtr<DI20::CGEvent> ExpectEventRoundTrip(DI20::CGEvent& event) {
    const std::vector<uint8_t> first = SaveBytes(event);
    DI20::TRefPtr<DI20::CGEvent> loaded = LoadEvent(first);
    EXPECT_TRUE(loaded) << "type " << event.GetEventID();
    if (!loaded) return loaded;
    EXPECT_EQ(loaded->GetEventID(), event.GetEventID());
    EXPECT_FALSE(loaded->IsProcessed());
    EXPECT_EQ(SaveBytes(*loaded), first) << "type " << event.GetEventID();
    return loaded;
}

// Clone must save the same record as the source.
inline DI20::TRefPtr<DI20::CGEvent> ExpectCloneEqual(DI20::CGEvent& event) {
    DI20::TRefPtr<DI20::CGEvent> clone = DI20::TRefPtr<DI20::CGEvent>::Adopt(event.Clone());
    EXPECT_TRUE(clone) << "type " << event.GetEventID();
    if (!clone) return clone;
    EXPECT_NE(clone.Get(), &event);
    EXPECT_EQ(clone->GetEventID(), event.GetEventID());
    EXPECT_FALSE(clone->IsProcessed());
    EXPECT_EQ(SaveBytes(*clone), SaveBytes(event)) << "type " << event.GetEventID();
    return clone;
}

// load(file) must answer false for every proper prefix of bytes (and true for the whole record).
inline void ExpectEveryCutFails(const std::vector<uint8_t>& bytes,
                                const std::function<bool(DI20::CGFile&)>& load) {
    CQuietLog quiet;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        DI20::CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
        FillFile(file, bytes, cut);
        EXPECT_FALSE(load(file)) << "cut at " << cut << " of " << bytes.size();
    }
    DI20::CGMemFile whole(256, GENERIC_READ | GENERIC_WRITE);
    FillFile(whole, bytes, bytes.size());
    EXPECT_TRUE(load(whole)) << "whole record of " << bytes.size();
}

// The loaders as the cut test takes them.
inline bool LoadEventFrom(DI20::CGFile& file) {
    DI20::TRefPtr<DI20::CGEvent> e =
        DI20::TRefPtr<DI20::CGEvent>::Adopt(DI20::CGEvent::ReadEventFromFile(file));
    return e.Get() != nullptr;
}
inline bool LoadPacketFrom(DI20::CGFile& file) {
    DI20::TRefPtr<DI20::CGChanelData> p =
        DI20::TRefPtr<DI20::CGChanelData>::Adopt(DI20::ReadChanelData(file));
    return p.Get() != nullptr;
}
inline bool LoadArrayFrom(DI20::CGFile& file) {
    DI20::TRefPtr<DI20::CGEventArray> a = DI20::TRefPtr<DI20::CGEventArray>::Adopt(new DI20::CGEventArray);
    return a->Load(file);
}

} // namespace events_test
