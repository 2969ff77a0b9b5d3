/*
 * Implements CGByteBuffer's block handling and its two positions. Allocate and Reserve replace or
 * trim the block, Assign and Append write at the start or at the write end, and Read and
 * SetReadPos move the read position. Every change of size pulls the read position back to the size
 * when it lay beyond it. The file also holds the two function-local profile buffers.
 */
#include "engine/core/byte_buffer.h"

#include <cstring>

namespace DI20 {

// A block that is already large enough is reused as it stands, so its old bytes stay (only a new
// block is zeroed). The read position is clamped to the new size.
bool CGByteBuffer::Allocate(uint32_t n) {
    if (m_pData && m_nCapacity >= n) {
        m_nSize = n;
        if (m_nReadPos > m_nSize) m_nReadPos = m_nSize;
        return true;
    }
    // Free releases the old block and resets size, capacity and read position, so nothing of the
    // old contents is kept.
    Free();
    m_pData = new uint8_t[n]();
    m_nSize = m_nCapacity = n;
    return true;
}

bool CGByteBuffer::Reserve(uint32_t n) {
    // Only an n strictly below the capacity trims the size; n equal to or above the capacity
    // builds a new block. Example: size 30 in capacity 30, then Reserve(40), gives capacity 40 and
    // size 30, with the 30 bytes copied.
    if (m_pData && n < m_nCapacity) {
        m_nSize = n;
        if (m_nReadPos > m_nSize) m_nReadPos = m_nSize;
        return true;
    }
    auto* block = new uint8_t[n]();
    const uint32_t keep = m_nSize < n ? m_nSize : n;
    if (m_pData && keep > 0) std::memcpy(block, m_pData, keep);
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = n;
    m_nSize = keep;
    if (m_nReadPos > m_nSize) m_nReadPos = m_nSize;
    return true;
}

void CGByteBuffer::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = m_nCapacity = m_nReadPos = 0;
}

uint32_t CGByteBuffer::Assign(const void* data, uint32_t n) {
    if (!m_pData || !data || n == 0) return 0;
    // Assign never grows the block, so bytes past the capacity are dropped; memmove lets data
    // overlap the block itself.
    const uint32_t count = n < m_nCapacity ? n : m_nCapacity;
    std::memmove(m_pData, data, count);
    m_nSize = count;
    if (m_nReadPos > m_nSize) m_nReadPos = m_nSize;
    return count;
}

uint32_t CGByteBuffer::Append(const void* data, uint32_t n) {
    if (!m_pData || !data || n == 0) return 0;
    // The sum is taken in 64 bits so that a size + n past 32 bits is refused instead of wrapping.
    // Growth is to exactly need, with no spare room.
    const uint64_t need = static_cast<uint64_t>(m_nSize) + n;
    if (need > UINT32_MAX) return 0;
    if (need > m_nCapacity && !Reserve(static_cast<uint32_t>(need))) return 0;
    std::memcpy(m_pData + m_nSize, data, n);
    m_nSize += n;
    return n;
}

uint32_t CGByteBuffer::Read(uint32_t n, void* dest) {
    if (!m_pData || !dest) return 0;
    const uint32_t left = GetBytesLeft();
    const uint32_t count = n < left ? n : left;
    if (count == 0) return 0;
    std::memcpy(dest, m_pData + m_nReadPos, count);
    m_nReadPos += count;
    return count;
}

uint32_t CGByteBuffer::SetReadPos(uint32_t p) {
    // A p equal to the size is refused, so this cannot place the position at the end; the
    // unchanged position is answered.
    if (p < m_nSize) m_nReadPos = p;
    return m_nReadPos;
}

void CGByteBuffer::ZeroFrom(uint32_t offset) {
    // Zeroes up to the capacity, not the size, so bytes beyond the write end are cleared too.
    if (m_pData && offset < m_nCapacity) std::memset(m_pData + offset, 0, m_nCapacity - offset);
}

bool CGByteBuffer::SetSize(uint32_t n) {
    if (n > m_nCapacity) return false;
    m_nSize = n;
    if (m_nReadPos > m_nSize) m_nReadPos = m_nSize;
    return true;
}

// Function-local static: built on the first call and destroyed, freeing its block, at exit.
CGByteBuffer& GetProfileWriteBuffer() {
    static CGByteBuffer s_buffer;
    return s_buffer;
}

CGByteBuffer& GetProfileReadBuffer() {
    static CGByteBuffer s_buffer;
    return s_buffer;
}

} // namespace DI20
