// DI20::CGFile: the one abstract stream every loader and saver reads and writes through. Disk and
// memory streams implement it; sizes and positions are 32-bit byte counts. Records are
// little-endian and go field by field (see record_io.h for the typed reader and writer).
//
// A stream stores bytes as they come. Scrambled files are read and written through the scramble
// layer (scramble_layer.h), a stream over another stream; the disk and memory files are such
// layers over their plain streams.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "records, UTF-16 text and hashes are stored little-endian; the host must match");

namespace DI20 {

class CGByteBuffer;

// Seek origins.
enum : int32_t {
    SEEK_ORIGIN_BEGIN = 0,
    SEEK_ORIGIN_CURRENT = 1,
    SEEK_ORIGIN_END = 2,
};

class CGFile {
public:
    CGFile() = default;
    virtual ~CGFile();
    CGFile(const CGFile&) = delete;
    CGFile& operator=(const CGFile&) = delete;

    virtual void Close() = 0;
    // Narrow names are UTF-8; the base forms convert and call Open / Create.
    virtual bool OpenA(const char* name, uint32_t access, bool useSearchFolders);
    virtual bool CreateA(const char* name, uint32_t access);
    virtual bool Open(const char16_t* name, uint32_t access, bool useSearchFolders) = 0;
    virtual bool Create(const char16_t* name, uint32_t access) = 0;
    // Reads up to n bytes at the position; answers the count read (short at the end).
    virtual uint32_t Read(void* buffer, uint32_t n) = 0;
    // Reads up to n bytes at offset, the position left where it was; answers the count read. This
    // base form seeks there, reads and seeks back; a stream that can read at an offset in one call
    // does so.
    virtual uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t n);
    // Write of the buffer's data and size in one call.
    virtual uint32_t WriteBuffer(const CGByteBuffer& buffer);
    // Writes n bytes at the position; answers the count written.
    virtual uint32_t Write(const void* data, uint32_t n) = 0;
    // The text's units without terminator in one Write, then, when asked, CR LF in a second one.
    // Answers the bytes written; a null text writes no units.
    virtual uint32_t WriteText(const char16_t* text, bool addLineEnd);
    // Tell / GetSize (header included); 0 for an empty stream.
    virtual float GetProgress();
    virtual uint32_t Tell() = 0;
    // Moves to offset from origin (SEEK_ORIGIN_*); answers the new position, 0xFFFFFFFF on failure.
    virtual uint32_t Seek(int32_t offset, int32_t origin) = 0;
    // Ends the content at the position.
    virtual bool Truncate() = 0;
    // Reads the rest of the content (from the position) into buffer: size n, followed by four zero
    // bytes (a terminator for UTF-16 text). False when not open, for empty content, or when fewer
    // than n bytes came.
    virtual bool ReadAll(CGByteBuffer& buffer);
    // The content size; withoutHeader subtracts the scramble header of a scrambled stream (a plain
    // stream has none).
    virtual uint32_t GetSize(bool withoutHeader) = 0;
    // Whether what is read passes through the scramble transform: never for a plain stream.
    virtual bool IsScrambled() const { return false; }

    // True while the stream is open; callers test it after every open and before reading.
    bool IsOpen() const { return m_blOpen; }
    // True when the last open succeeded in a search folder.
    bool IsFoundInSearchFolder() const { return m_blFoundInSearchFolder; }
    // Bytes between the position and the end (header included); 0 when not open.
    uint32_t GetBytesLeft();

protected:
    // Sets another stream's open flag (a layer over it opens it for reading).
    static void SetOpenFlag(CGFile& file, bool open) { file.m_blOpen = open; }

    bool m_blOpen = false;
    bool m_blFoundInSearchFolder = false;
};

} // namespace DI20
