// Fixtures of the text tests: UTF-16LE documents made from UTF-8 literals (a UTF-8 file would load
// as an empty table, so every fixture test first checks the load gave something), a log-state
// reset, and a lowered file-size limit that makes writes come out short.
#pragma once

#include "engine/core/utf_convert.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core_test {

// The UTF-16LE bytes of UTF-8 text, without a byte-order mark.
inline std::vector<uint8_t> Utf16LE(std::string_view utf8) {
    const std::u16string wide = DI20::Utf8ToUtf16(utf8);
    std::vector<uint8_t> bytes;
    bytes.reserve(wide.size() * 2);
    for (const char16_t unit : wide) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> Utf16LE(std::u16string_view wide) {
    std::vector<uint8_t> bytes;
    for (const char16_t unit : wide) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lowers the file size limit for its lifetime (SIGXFSZ ignored, so a write past it comes out short
// instead of ending the process).
class CLowFileSizeLimit {
public:
    explicit CLowFileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~CLowFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    CLowFileSizeLimit(const CLowFileSizeLimit&) = delete;
    CLowFileSizeLimit& operator=(const CLowFileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace core_test
