// DI20::CGMemFile: a stream over a growable memory block. It cannot be opened or created by name:
// it is filled by writing or from another stream (LoadFromFile). Readable with GENERIC_READ in its
// access, writable with GENERIC_WRITE. Positions and sizes stay within 0..INT32_MAX. The memory
// file is the scramble layer (scramble_layer.h) over a plain memory stream (CGPlainMemFile), which
// holds the block.
#pragma once

#include "engine/core/cg_file.h"
#include "engine/core/scramble_layer.h"

namespace DI20 {

// The plain stream over the block: bytes are read and written as they are stored.
class CGPlainMemFile : public CGFile {
public:
    // An empty block, open at once. growStep: extra room added whenever a write or seek outgrows
    // the block (4096 for small data blocks, 15,000,000 for whole levels).
    CGPlainMemFile(uint32_t growStep, uint32_t access);
    ~CGPlainMemFile() override;

    // Frees the block; access, size, capacity and position 0 (grow step kept); open flag cleared.
    void Close() override;
    // A memory stream has no name: these close it and answer false.
    bool OpenA(const char* name, uint32_t access, bool useSearchFolders) override;
    bool CreateA(const char* name, uint32_t access) override;
    bool Open(const char16_t* name, uint32_t access, bool useSearchFolders) override;
    bool Create(const char16_t* name, uint32_t access) override;
    // 0 for a null buffer, no block, a stream that is not readable or a position at the end.
    uint32_t Read(void* buffer, uint32_t n) override;
    // Grows the block to at least position + n + grow step when needed (see GrowFor); answers n,
    // or 0 for null data,
    // n = 0, a stream that is not writable, a size beyond INT32_MAX or a failed allocation.
    uint32_t Write(const void* data, uint32_t n) override;
    uint32_t Tell() override { return m_nPosition; }
    // Moves to the target (offset from the start, the position or the size). A target past the
    // size extends the content with zero bytes. Targets below 0 or above INT32_MAX are refused:
    // the position is kept and 0xFFFFFFFF answered.
    uint32_t Seek(int32_t offset, int32_t origin) override;
    bool Truncate() override;
    bool ReadAll(CGByteBuffer& buffer) override;
    // The content size (a plain stream has no header to subtract); 0 and the open flag cleared
    // without a block.
    uint32_t GetSize(bool withoutHeader) override;

    // Replaces the content by the rest of source (from its position; the source unscrambles what
    // it reads), leaving the source's position where it was and this stream readable from 0.
    // False unless the source is open and this stream readable, or when fewer bytes came.
    bool LoadFromFile(CGFile& source);
    // True when the header could be read: a block of non-zero capacity in a readable stream.
    bool HasReadableBlock() const;
    bool IsWritable() const;

    // The content, for savers that store the block as it is.
    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetAccess() const { return m_dwAccess; }
    uint32_t GetGrowStep() const { return m_nGrowStep; }

private:
    bool IsReadable() const;
    // A block of at least n bytes keeping the first `size` bytes; false when it cannot be had.
    bool ReserveBlock(uint64_t n);
    // Room for the content to reach `end`: the grow step past it, and at least half the block
    // again once a block exists, so a long run of small writes copies the content a bounded
    // number of times rather than once per grow step.
    bool GrowFor(uint64_t end);

    uint32_t m_dwAccess;
    uint8_t* m_pData = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 0;
    uint32_t m_nPosition = 0;
    uint32_t m_nGrowStep;
};

namespace detail {
// Holds the plain stream, so it is built before the layer over it.
struct SMemFileStream {
    SMemFileStream(uint32_t growStep, uint32_t access) : m_plain(growStep, access) {}
    CGPlainMemFile m_plain;
};
} // namespace detail

class CGMemFile : private detail::SMemFileStream, public CGScrambleLayer {
public:
    // An empty block, open at once. growStep: extra room added whenever a write or seek outgrows
    // the block (4096 for small data blocks, 15,000,000 for whole levels).
    CGMemFile(uint32_t growStep, uint32_t access);

    // Frees the block; access, size, capacity and position 0 (grow step kept); flags cleared.
    // A memory stream has no name: Open and Create close it and answer false.

    // The header at the position, unscrambled; false unless writable.
    bool WriteScrambleHeader() override;
    // False, with the open flag cleared, unless there is a block of non-zero capacity and the
    // stream is readable; otherwise the layer's check.
    bool DetectScrambleHeader() override;

    // Replaces the content by the rest of source (see CGPlainMemFile::LoadFromFile); the
    // scrambled flag is kept.
    bool LoadFromFile(CGFile& source);

    // The content, for savers that store the block as it is.
    const uint8_t* GetData() const { return m_plain.GetData(); }
    uint32_t GetCapacity() const { return m_plain.GetCapacity(); }
    uint32_t GetAccess() const { return m_plain.GetAccess(); }
    uint32_t GetGrowStep() const { return m_plain.GetGrowStep(); }
};

} // namespace DI20
