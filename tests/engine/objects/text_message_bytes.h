// The text message's fields in the byte form of its level record, for the suites that build older
// or damaged records of the text message and the balloon (which extends it).
#pragma once

#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <cstdint>
#include <vector>

namespace objects_test {

// After the version: the ID, position 0 and alpha 1, the font and text IDs, width 100, the four
// colours 0, the three margins 0 and the full-screen flag set. The icon's presence word follows.
inline events_test::CRecordBuilder& MessageDisplayFields(events_test::CRecordBuilder& b, const char16_t* id,
                                                         const char16_t* font, const char16_t* text) {
    b.String(id).Float32(0).Float32(0).Float32(0).Float32(1);
    b.String(font).String(text).Float32(100).UInt32(0).UInt32(0).UInt32(0).UInt32(0);
    return b.Float32(0).Float32(0).Float32(0).UInt8(1);
}

// The record of `common`, the version and the fields above with an icon of an unknown class (then
// `after`, what the class writes after its icon) is refused with a line naming the icon record.
inline void ExpectUnknownIconRefused(const std::vector<uint8_t>& common, int32_t version, const char16_t* id,
                                     const std::vector<uint8_t>& after = {}) {
    CLogCapture log;
    events_test::CRecordBuilder b;
    MessageDisplayFields(b.Bytes(common).Int32(version), id, u"", u"").Int32(1).Int32(9999).Bytes(after);
    DI20::CGLevelObject* bad = ReadBytes(b.GetBytes());
    EXPECT_EQ(bad, nullptr);
    EXPECT_TRUE(log.Mentions(u"icon record"));
    Destroy(bad);
}

} // namespace objects_test
