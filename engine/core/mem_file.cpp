#include "engine/core/mem_file.h"

#include "engine/core/scramble.h"
#include "platform/win/win_constants.h"

#include <cstring>
#include <new>

namespace DI20 {

namespace {

constexpr uint64_t kMaxMemFileSize = INT32_MAX;

} // namespace

CGMemFile::CGMemFile(uint32_t growStep, uint32_t access) : m_dwAccess(access), m_nGrowStep(growStep) {
    m_blOpen = true;
}

CGMemFile::~CGMemFile() {
    delete[] m_pData;
}

bool CGMemFile::IsReadable() const {
    return (m_dwAccess & GENERIC_READ) != 0;
}
bool CGMemFile::IsWritable() const {
    return (m_dwAccess & GENERIC_WRITE) != 0;
}

void CGMemFile::Close() {
    delete[] m_pData;
    m_pData = nullptr;
    m_dwAccess = 0;
    m_nSize = m_nCapacity = m_nPosition = 0;
    m_blOpen = false;
    m_blScrambled = false;
}

bool CGMemFile::OpenA(const char*, uint32_t, bool) {
    Close();
    return false;
}

bool CGMemFile::CreateA(const char*, uint32_t) {
    Close();
    return false;
}

bool CGMemFile::Open(const char16_t*, uint32_t, bool) {
    Close();
    return false;
}

bool CGMemFile::Create(const char16_t*, uint32_t) {
    Close();
    return false;
}

bool CGMemFile::ReserveBlock(uint64_t n) {
    if (m_pData && n <= m_nCapacity) return true;
    if (n > kMaxMemFileSize) n = kMaxMemFileSize;
    auto* block = new (std::nothrow) uint8_t[static_cast<size_t>(n)]();
    if (!block) return false;
    if (m_pData && m_nSize > 0) std::memcpy(block, m_pData, m_nSize);
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = static_cast<uint32_t>(n);
    return true;
}

bool CGMemFile::WriteScrambleHeader() {
    if (!IsWritable()) return false;
    const bool scrambled = m_blScrambled;
    m_blScrambled = false;
    const bool written = WriteScrambleHeaderTo(*this);
    m_blScrambled = scrambled;
    return written;
}

uint32_t CGMemFile::Read(void* buffer, uint32_t n) {
    if (!buffer || !m_pData || m_nCapacity == 0 || !IsReadable() || m_nPosition >= m_nSize) return 0;
    const uint32_t left = m_nSize - m_nPosition;
    const uint32_t count = n < left ? n : left;
    std::memcpy(buffer, m_pData + m_nPosition, count);
    m_nPosition += count;
    ApplyScramble(buffer, count);
    return count;
}

uint32_t CGMemFile::Write(const void* data, uint32_t n) {
    if (!data || n == 0 || !IsWritable()) return 0;
    const uint64_t end = static_cast<uint64_t>(m_nPosition) + n;
    if (end > kMaxMemFileSize) return 0;
    if ((end > m_nCapacity || !m_pData) && !ReserveBlock(end + m_nGrowStep)) return 0;
    uint8_t* dest = m_pData + m_nPosition;
    std::memcpy(dest, data, n);
    ApplyScramble(dest, n);
    m_nPosition = static_cast<uint32_t>(end);
    if (m_nSize < m_nPosition) m_nSize = m_nPosition;
    return n;
}

uint32_t CGMemFile::Seek(int32_t offset, int32_t origin) {
    int64_t base = 0;
    if (origin == SEEK_ORIGIN_CURRENT) {
        base = m_nPosition;
    } else if (origin == SEEK_ORIGIN_END) {
        base = m_nSize;
    } else if (origin != SEEK_ORIGIN_BEGIN) {
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(kMaxMemFileSize)) return INVALID_SET_FILE_POINTER;
    const auto t = static_cast<uint32_t>(target);
    if ((t > m_nCapacity || !m_pData) && !ReserveBlock(static_cast<uint64_t>(t) + m_nGrowStep)) {
        return INVALID_SET_FILE_POINTER;
    }
    if (t > m_nSize) {
        std::memset(m_pData + m_nSize, 0, t - m_nSize);
        m_nSize = t;
    }
    m_nPosition = t;
    return t;
}

bool CGMemFile::Truncate() {
    if (!m_pData || m_nPosition > m_nCapacity) return false;
    m_nSize = m_nPosition;
    return true;
}

bool CGMemFile::ReadAll(CGByteBuffer& buffer) {
    if (!m_blOpen) return false;
    return CGFile::ReadAll(buffer);
}

uint32_t CGMemFile::GetSize(bool withoutHeader) {
    if (!m_pData) {
        m_blOpen = false;
        return 0;
    }
    if (withoutHeader && m_blScrambled) {
        const uint32_t header = GetScrambleHeaderSize();
        return m_nSize > header ? m_nSize - header : 0;
    }
    return m_nSize;
}

bool CGMemFile::DetectScrambleHeader() {
    if (!m_pData || m_nCapacity == 0 || !IsReadable()) {
        m_blOpen = false;
        return false;
    }
    m_blOpen = true;
    m_blScrambled = false;
    m_blScrambled = CheckScrambleHeader(*this);
    return true;
}

bool CGMemFile::LoadFromFile(CGFile& source) {
    if (!source.IsOpen() || !IsReadable()) return false;
    const uint32_t n = source.GetSize(true);
    if (n > kMaxMemFileSize - 4) return false;
    const uint32_t need = n + 4;
    if (m_pData && m_nCapacity >= need) {
        m_nSize = m_nPosition = 0;
    } else {
        auto* block = new (std::nothrow) uint8_t[need]();
        if (!block) return false;
        delete[] m_pData; // a close that keeps the access and the scrambled flag
        m_pData = block;
        m_nCapacity = need;
        m_nSize = m_nPosition = 0;
    }
    const uint32_t from = n >= 4 ? n - 4 : 0;
    std::memset(m_pData + from, 0, m_nCapacity - from);
    const uint32_t start = source.Tell();
    const uint32_t got = n > 0 ? source.Read(m_pData, n) : 0;
    m_nSize = got;
    source.Seek(static_cast<int32_t>(start), SEEK_ORIGIN_BEGIN);
    m_blOpen = true;
    return got == n;
}

} // namespace DI20
