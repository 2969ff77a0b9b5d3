/*
 * Memory streams: CGPlainMemFile keeps a zero-filled heap block with a size, a capacity and a
 * position, and grows it when a write or seek goes past the capacity. CGMemFile lays the scramble
 * layer over one such plain stream. Reads stop at the size, a seek past the size fills the gap
 * with zeros, and Truncate sets the size to the position. After construction, a failed header
 * check or LoadFromFile, the outer class calls FollowInner.
 */
#include "engine/core/mem_file.h"

#include "platform/files/win_constants.h"

#include <algorithm>
#include <cstring>

namespace DI20 {

namespace {

// Every size, capacity and position stays at or below this cap, so each fits in uint32_t.
constexpr uint64_t kMaxMemFileSize = INT32_MAX;

} // namespace

CGPlainMemFile::CGPlainMemFile(uint32_t growStep, uint32_t access)
    : m_dwAccess(access), m_nGrowStep(growStep) {
    m_blOpen = true;
}

CGPlainMemFile::~CGPlainMemFile() {
    delete[] m_pData;
}

bool CGPlainMemFile::IsReadable() const {
    return (m_dwAccess & GENERIC_READ) != 0;
}
bool CGPlainMemFile::IsWritable() const {
    return (m_dwAccess & GENERIC_WRITE) != 0;
}

void CGPlainMemFile::Close() {
    delete[] m_pData;
    m_pData = nullptr;
    m_dwAccess = 0;
    m_nSize = m_nCapacity = m_nPosition = 0;
    m_blOpen = false;
}

bool CGPlainMemFile::OpenA(const char*, uint32_t, bool) {
    // The stream is closed first, so a failed open leaves an empty, closed stream.
    Close();
    return false;
}

bool CGPlainMemFile::CreateA(const char*, uint32_t) {
    Close();
    return false;
}

bool CGPlainMemFile::Open(const char16_t*, uint32_t, bool) {
    Close();
    return false;
}

bool CGPlainMemFile::Create(const char16_t*, uint32_t) {
    Close();
    return false;
}

bool CGPlainMemFile::ReserveBlock(uint64_t n) {
    if (m_pData && n <= m_nCapacity) return true;
    // The request is clamped so the uint32_t capacity cannot wrap; Write has already kept the
    // needed end at or below the cap.
    if (n > kMaxMemFileSize) n = kMaxMemFileSize;
    auto* block = new uint8_t[static_cast<size_t>(n)]();
    if (m_pData && m_nSize > 0) std::memcpy(block, m_pData, m_nSize);
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = static_cast<uint32_t>(n);
    return true;
}

bool CGPlainMemFile::GrowFor(uint64_t end) {
    if (m_pData && end <= m_nCapacity) return true;
    // Example: capacity 100000, grow step 4096 and end 100010 ask for max(104106, 150000) =
    // 150000; with no block, end 10 asks for 4106.
    uint64_t wanted = end + m_nGrowStep;
    if (m_pData) wanted = std::max<uint64_t>(wanted, uint64_t{m_nCapacity} + m_nCapacity / 2);
    return ReserveBlock(wanted);
}

uint32_t CGPlainMemFile::Read(void* buffer, uint32_t n) {
    if (!buffer || !m_pData || m_nCapacity == 0 || !IsReadable() || m_nPosition >= m_nSize) return 0;
    const uint32_t left = m_nSize - m_nPosition;
    const uint32_t count = n < left ? n : left;
    std::memcpy(buffer, m_pData + m_nPosition, count);
    m_nPosition += count;
    return count;
}

uint32_t CGPlainMemFile::Write(const void* data, uint32_t n) {
    if (!data || n == 0 || !IsWritable()) return 0;
    const uint64_t end = static_cast<uint64_t>(m_nPosition) + n;
    if (end > kMaxMemFileSize) return 0;
    if (!GrowFor(end)) return 0;
    std::memcpy(m_pData + m_nPosition, data, n);
    m_nPosition = static_cast<uint32_t>(end);
    if (m_nSize < m_nPosition) m_nSize = m_nPosition;
    return n;
}

uint32_t CGPlainMemFile::Seek(int32_t offset, int32_t origin) {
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
    if (!GrowFor(t)) return INVALID_SET_FILE_POINTER;
    // Bytes past the size may still hold old content after Truncate, so the gap is zeroed before
    // the size moves up.
    if (t > m_nSize) {
        std::memset(m_pData + m_nSize, 0, t - m_nSize);
        m_nSize = t;
    }
    m_nPosition = t;
    return t;
}

bool CGPlainMemFile::Truncate() {
    if (!m_pData || m_nPosition > m_nCapacity) return false;
    m_nSize = m_nPosition;
    return true;
}

bool CGPlainMemFile::ReadAll(CGByteBuffer& buffer) {
    if (!m_blOpen) return false;
    return CGFile::ReadAll(buffer);
}

uint32_t CGPlainMemFile::GetSize(bool) {
    if (!m_pData) {
        // A stream without a block counts as closed from here on, which also makes ReadAll refuse
        // it.
        m_blOpen = false;
        return 0;
    }
    return m_nSize;
}

bool CGPlainMemFile::HasReadableBlock() const {
    return m_pData && m_nCapacity > 0 && IsReadable();
}

bool CGPlainMemFile::LoadFromFile(CGFile& source) {
    if (!source.IsOpen() || !IsReadable()) return false;
    const uint32_t n = source.GetSize(true);
    // Four bytes beyond the content are reserved, hence the limit.
    if (n > kMaxMemFileSize - 4) return false;
    const uint32_t need = n + 4;
    if (m_pData && m_nCapacity >= need) {
        m_nSize = m_nPosition = 0;
    } else {
        auto* block = new uint8_t[need]();
        delete[] m_pData; // a close that keeps the access
        m_pData = block;
        m_nCapacity = need;
        m_nSize = m_nPosition = 0;
    }
    const uint32_t from = n >= 4 ? n - 4 : 0;
    // Zeroes from four bytes before the content's end up to the capacity, so at least four zero
    // bytes follow whatever is read.
    std::memset(m_pData + from, 0, m_nCapacity - from);
    // The source's position is saved here and restored afterwards by an absolute seek; the read
    // starts from it and asks for the source's whole size.
    const uint32_t start = source.Tell();
    const uint32_t got = n > 0 ? source.Read(m_pData, n) : 0;
    m_nSize = got;
    source.Seek(static_cast<int32_t>(start), SEEK_ORIGIN_BEGIN);
    m_blOpen = true;
    return got == n;
}

CGMemFile::CGMemFile(uint32_t growStep, uint32_t access)
    : detail::SMemFileStream(growStep, access), CGScrambleLayer(m_plain) {
    FollowInner();
}

bool CGMemFile::WriteScrambleHeader() {
    if (!m_plain.IsWritable()) return false;
    return CGScrambleLayer::WriteScrambleHeader();
}

bool CGMemFile::DetectScrambleHeader() {
    if (!m_plain.HasReadableBlock()) {
        // Without a readable block the plain stream is marked closed and the layer's header check
        // is skipped.
        SetOpenFlag(m_plain, false);
        FollowInner();
        return false;
    }
    SetOpenFlag(m_plain, true);
    return CGScrambleLayer::DetectScrambleHeader();
}

bool CGMemFile::LoadFromFile(CGFile& source) {
    const bool loaded = m_plain.LoadFromFile(source);
    FollowInner();
    return loaded;
}

} // namespace DI20
