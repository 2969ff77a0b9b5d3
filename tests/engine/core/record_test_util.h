// Helpers for record tests: the bytes a saver wrote, a readable stream over given bytes, and a
// capture of the failure lines written meanwhile.
#pragma once

#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/byte_stream.h"
#include "tests/fixtures/support/log_capture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core_test {

inline constexpr uint32_t kMemReadWrite = GENERIC_READ | GENERIC_WRITE;

using testsupport::CByteStream;
using testsupport::SavedBytes;

// A little-endian byte writer for expected records.
class CBytes {
public:
    CBytes& Int(int32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    CBytes& Str(const std::u16string& s) {
        Int(static_cast<int32_t>(s.size()));
        for (char16_t c : s) {
            m_bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            m_bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Collects the failure lines written while it lives; Lines() are those of the newest one alive.
class CFailureLog : public testsupport::CLogCapture {
public:
    static std::vector<std::u16string>& Lines() { return Active(); }
};

} // namespace core_test
