// DI20::CSFVMemoryDataSource: a whole video file held in memory, the data source the engine hands
// to the video-clip kit. A clip created from it owns it; the clip's decoding worker reads it while
// it holds the clip, so the source is never used from two threads at once.
#pragma once

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_string.h"
#include "platform/video/theora_data_source.h"

#include <cstdint>
#include <string>

namespace DI20 {

class CGFile;

class CSFVMemoryDataSource : public TheoraDataSource {
public:
    CSFVMemoryDataSource() = default;
    // Zeroes and frees the bytes.
    ~CSFVMemoryDataSource() override;
    CSFVMemoryDataSource(const CSFVMemoryDataSource&) = delete;
    CSFVMemoryDataSource& operator=(const CSFVMemoryDataSource&) = delete;

    // Copies min(n, size - read position) bytes from the read position into dst and advances it;
    // 0 at the end, for n <= 0 or a null dst.
    int read(void* dst, int n) override;
    // "SFVMEM:".
    std::string repr() override;
    // Sets the read position when it lies below the size; otherwise nothing changes (the end
    // itself is refused too).
    void seek(uint64_t pos) override;
    uint64_t size() override;
    uint64_t tell() override;

    // Empties the buffer (its old bytes zeroed), makes room for exactly n bytes and copies them;
    // the read position goes back to 0. True when all n were copied; a null data with n > 0 leaves
    // the buffer empty and answers false.
    bool LoadFromMemory(const void* data, uint32_t n);
    // False when the file is not open. Otherwise empties the buffer and reads the whole file into
    // it (from the file's position); false, with the buffer empty, when that read fails or the
    // file is empty.
    bool LoadFromFile(CGFile& file);

    // The file name the bytes came from.
    void SetName(const char16_t* name) { m_strName.Assign(name); }
    const CGString& GetName() const { return m_strName; }

private:
    void Clear();

    CGByteBuffer m_Bytes;
    CGString m_strName;
};

} // namespace DI20
