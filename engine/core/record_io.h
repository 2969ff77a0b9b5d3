// Record reading and writing over a stream or a byte buffer: little-endian fields one by one, never
// whole structs.
//
// ReadCount is the one way to read an element count: every count read from a file or buffer goes
// through it, so a count whose elements cannot fit in the bytes left is refused before anything is
// allocated.
//
// CGRecordReader keeps loaders short and safe: every read after a failure (a short read, a refused
// count, a bad string, a Fail call) yields zeros without touching the source, the first failure
// writes one log line naming the loader's method and the step, and the loader checks Ok() once at
// the end:
//     CGRecordReader r(file, u"CGThing::Load");
//     const int32_t version = r.ReadVersion(3);
//     m_nSize = r.ReadInt32();
//     r.ReadString(m_strID);
//     for (int32_t i = 0, n = r.ReadCount(4); i < n && r.Ok(); ++i) ...
//     return r.Ok();
// CGRecordWriter is its counterpart for savers: it fails at once on a stream that is not open,
// stops writing after the first short write, and answers Ok() at the end.
#pragma once

#include "engine/core/cg_math.h"

#include <cstdint>

namespace DI20 {

class CGByteBuffer;
class CGFile;
class CGString;

// Reads an int32 element count and checks it: count x bytesPerElement must not exceed the bytes
// left (a bytesPerElement of 0 counts as 1). A count of 0 or less reads as 0 (an empty list).
// False, with outCount 0, when the count cannot be read or is refused; *pTooLarge (optional) tells
// a refused count from a short read.
bool ReadCount(CGFile& file, uint32_t bytesPerElement, int32_t& outCount, bool* pTooLarge = nullptr);
bool ReadCount(CGByteBuffer& buffer, uint32_t bytesPerElement, int32_t& outCount, bool* pTooLarge = nullptr);

class CGRecordReader {
public:
    // method names the loader in the failure line; a stream that is not open fails at once.
    CGRecordReader(CGFile& file, const char16_t* method);
    CGRecordReader(CGByteBuffer& buffer, const char16_t* method);
    CGRecordReader(const CGRecordReader&) = delete;
    CGRecordReader& operator=(const CGRecordReader&) = delete;

    bool Ok() const { return !m_blFailed; }
    bool Failed() const { return m_blFailed; }
    // Marks the record bad (an unknown version or class id, a value out of range) and logs the
    // step, unless it already failed.
    void Fail(const char16_t* step);

    int32_t ReadInt32();
    uint32_t ReadUInt32();
    float ReadFloat();
    uint8_t ReadByte();
    // One byte, non-zero = true.
    bool ReadBool8();
    // An int32, non-zero = true (also presence words).
    bool ReadBool32();
    CGVec2 ReadVec2();
    CGVec3 ReadVec3();
    // left, top, right, bottom, z.
    CGRect ReadRect();
    // r, g, b, a.
    CGColor ReadColor();
    // 16 floats, row-major.
    CGMatrix ReadMatrix();
    // A string record; on failure the string is left empty.
    bool ReadString(CGString& out);
    // n raw bytes; zero-filled on failure.
    bool ReadBytes(void* dest, uint32_t n);
    // A checked element count (see ReadCount); 0 on failure.
    int32_t ReadCount(uint32_t bytesPerElement);
    // The same for lists no writer stores with a negative count: a negative count fails the record
    // (the rest of it would be read as something else).
    int32_t ReadListCount(uint32_t bytesPerElement);
    // A version word; a version above newest fails the record ("unknown version").
    int32_t ReadVersion(int32_t newest);

    // Bytes between the read position and the end; 0 after a failure.
    uint32_t GetBytesLeft();
    // The stream read from, or null for a byte buffer.
    CGFile* GetFile() const { return m_pFile; }

private:
    bool ReadRaw(void* dest, uint32_t n, const char16_t* step);

    CGFile* m_pFile = nullptr;
    CGByteBuffer* m_pBuffer = nullptr;
    const char16_t* m_szMethod;
    bool m_blFailed = false;
};

class CGRecordWriter {
public:
    // method names the saver in the failure line; a stream that is not open fails at once.
    CGRecordWriter(CGFile& file, const char16_t* method);
    // Appends to the buffer (which must have a block: allocate or reserve it first).
    CGRecordWriter(CGByteBuffer& buffer, const char16_t* method);
    CGRecordWriter(const CGRecordWriter&) = delete;
    CGRecordWriter& operator=(const CGRecordWriter&) = delete;

    bool Ok() const { return !m_blFailed; }
    bool Failed() const { return m_blFailed; }
    void Fail(const char16_t* step);

    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteFloat(float v);
    void WriteByte(uint8_t v);
    void WriteBool8(bool v);
    // An int32 1 or 0 (also presence words: written as 1, never as a pointer value).
    void WriteBool32(bool v);
    void WriteVec2(const CGVec2& v);
    void WriteVec3(const CGVec3& v);
    void WriteRect(const CGRect& r);
    void WriteColor(const CGColor& c);
    void WriteMatrix(const CGMatrix& m);
    void WriteString(const CGString& s);
    void WriteBytes(const void* data, uint32_t n);
    // The stream written to, or null for a byte buffer.
    CGFile* GetFile() const { return m_pFile; }

private:
    CGFile* m_pFile = nullptr;
    CGByteBuffer* m_pBuffer = nullptr;
    const char16_t* m_szMethod;
    bool m_blFailed = false;
};

// Writes a 32-bit count and the record of each item of list (anything with Save(CGFile&)) into the
// file w writes to; the first item that does not save fails w with step, and no more items are
// written.
template <class List>
void WriteRecordList(CGRecordWriter& w, CGFile& file, const List& list, const char16_t* step) {
    w.WriteUInt32(list.GetCount());
    for (uint32_t i = 0; i < list.GetCount() && w.Ok(); ++i) {
        if (!list.GetAt(i)->Save(file)) w.Fail(step);
    }
}

} // namespace DI20
