// CGByteBuffer: a growable byte block with a write end (size) and a read position, used by
// whole-file reads, the scrambler and the player-profile serialiser.
#pragma once

#include <cstdint>

namespace DI20 {

class CGByteBuffer {
public:
    CGByteBuffer() = default;
    ~CGByteBuffer() { Free(); }
    CGByteBuffer(const CGByteBuffer&) = delete;
    CGByteBuffer& operator=(const CGByteBuffer&) = delete;

    // A block of capacity >= n: only size = n. Otherwise a new zeroed block of exactly n bytes
    // (contents not kept), size = capacity = n. False when the allocation fails (the buffer is
    // then empty).
    bool Allocate(uint32_t n);
    // A block with n < capacity: only size = n. Otherwise a new block of n bytes keeping the first
    // `size` bytes, capacity = n, size unchanged. False (and nothing changed) when the allocation
    // fails.
    bool Reserve(uint32_t n);
    // Frees the block; data, size, capacity and read position 0.
    void Free();
    // Copies min(n, capacity) bytes to the start; size = that count, which it answers. 0 for no
    // block, null data or n = 0.
    uint32_t Assign(const void* data, uint32_t n);
    // Copies n bytes at the write end, growing the capacity to exactly size + n when needed;
    // answers n, or 0 for no block (owners allocate or reserve first), null data, n = 0 or a
    // failed growth.
    uint32_t Append(const void* data, uint32_t n);
    // Copies min(n, size - read position) bytes from the read position to dest and advances it;
    // answers the count (0 at the end, for no block or a null dest).
    uint32_t Read(uint32_t n, void* dest);
    // Sets the read position when p < size; answers the read position.
    uint32_t SetReadPos(uint32_t p);
    // Zeroes the bytes from offset to the capacity when the offset lies inside.
    void ZeroFrom(uint32_t offset);
    // Sets the size (at most the capacity; false otherwise); the read position is pulled back to
    // the new size when it lay beyond.
    bool SetSize(uint32_t n);

    uint8_t* GetData() { return m_pData; }
    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetReadPos() const { return m_nReadPos; }
    // Bytes between the read position and the size.
    uint32_t GetBytesLeft() const { return m_nReadPos < m_nSize ? m_nSize - m_nReadPos : 0; }

private:
    uint8_t* m_pData = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 0;
    uint32_t m_nReadPos = 0;
};

// The two process-wide player-profile buffers: the writer fills the write buffer and then stores
// it; the reader loads the read buffer and then reads through it. Main thread only.
CGByteBuffer& GetProfileWriteBuffer();
CGByteBuffer& GetProfileReadBuffer();

} // namespace DI20
