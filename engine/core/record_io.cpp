/*
 * Reads and writes records field by field over either a CGFile or a CGByteBuffer. Each reader and
 * each writer holds exactly one of the two pointers and picks the matching call every time it
 * reads or writes. Count validation lives in CheckCount, which the free ReadCount overloads use
 * directly and the reader's ReadCount and ReadListCount reach as well. Reader and writer each keep
 * one failure flag. The first Fail logs, later reads yield zeros, and later writes are dropped, so
 * a loader or saver can run every step and test Ok() once at the end.
 */
#include "engine/core/record_io.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"
#include "engine/core/cg_string.h"
#include "engine/core/core_log.h"

#include <cstring>

namespace DI20 {

namespace {

// Checks a raw count against the bytes left.
bool CheckCount(int32_t raw, uint32_t bytesPerElement, uint64_t bytesLeft, int32_t& outCount,
                bool* pTooLarge) {
    // An element size of 0 is treated as one byte per element. A raw count of 10 with 5 bytes left
    // is then refused.
    const uint64_t perElement = bytesPerElement > 0 ? bytesPerElement : 1;
    // The product is formed in 64 bits, so 2^31 - 1 elements of 24 bytes cannot wrap. A zero or
    // negative count skips the check entirely.
    if (raw > 0 && static_cast<uint64_t>(raw) * perElement > bytesLeft) {
        outCount = 0;
        if (pTooLarge) *pTooLarge = true;
        return false;
    }
    // A negative raw count passes the check and comes out as 0.
    outCount = raw > 0 ? raw : 0;
    return true;
}

} // namespace

bool ReadCount(CGFile& file, uint32_t bytesPerElement, int32_t& outCount, bool* pTooLarge) {
    if (pTooLarge) *pTooLarge = false;
    outCount = 0;
    int32_t raw = 0;
    // A closed file is reported like a short read, so *pTooLarge stays false.
    if (!file.IsOpen() || file.Read(&raw, 4) != 4) return false;
    return CheckCount(raw, bytesPerElement, file.GetBytesLeft(), outCount, pTooLarge);
}

bool ReadCount(CGByteBuffer& buffer, uint32_t bytesPerElement, int32_t& outCount, bool* pTooLarge) {
    if (pTooLarge) *pTooLarge = false;
    outCount = 0;
    int32_t raw = 0;
    if (buffer.Read(4, &raw) != 4) return false;
    return CheckCount(raw, bytesPerElement, buffer.GetBytesLeft(), outCount, pTooLarge);
}

// ---- CGRecordReader ----

CGRecordReader::CGRecordReader(CGFile& file, const char16_t* method) : m_pFile(&file), m_szMethod(method) {
    // Failing here means every later read from a closed file yields zeros without touching it.
    if (!file.IsOpen()) Fail(u"the stream is not open");
}

CGRecordReader::CGRecordReader(CGByteBuffer& buffer, const char16_t* method)
    : m_pBuffer(&buffer), m_szMethod(method) {}

void CGRecordReader::Fail(const char16_t* step) {
    // Only the first failure is logged. Later steps never replace the step named in the log line.
    if (m_blFailed) return;
    m_blFailed = true;
    CoreLogFailure(m_szMethod, step);
}

bool CGRecordReader::ReadRaw(void* dest, uint32_t n, const char16_t* step) {
    if (!m_blFailed) {
        // The buffer's Read takes the length first, which is the reverse of the file's argument
        // order.
        const uint32_t got = m_pFile ? m_pFile->Read(dest, n) : m_pBuffer->Read(n, dest);
        if (got == n) return true;
        Fail(step);
    }
    // Reached both after an earlier failure and on a short read. The typed reads depend on this
    // zero fill, because their locals are otherwise uninitialised.
    std::memset(dest, 0, n);
    return false;
}

int32_t CGRecordReader::ReadInt32() {
    int32_t v;
    ReadRaw(&v, 4, u"short read");
    return v;
}

uint32_t CGRecordReader::ReadUInt32() {
    uint32_t v;
    ReadRaw(&v, 4, u"short read");
    return v;
}

float CGRecordReader::ReadFloat() {
    float v;
    ReadRaw(&v, 4, u"short read");
    return v;
}

uint8_t CGRecordReader::ReadByte() {
    uint8_t v;
    ReadRaw(&v, 1, u"short read");
    return v;
}

bool CGRecordReader::ReadBool8() {
    return ReadByte() != 0;
}

bool CGRecordReader::ReadBool32() {
    return ReadInt32() != 0;
}

CGVec2 CGRecordReader::ReadVec2() {
    CGVec2 v;
    v.x = ReadFloat();
    v.y = ReadFloat();
    return v;
}

CGVec3 CGRecordReader::ReadVec3() {
    CGVec3 v;
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
    return v;
}

CGRect CGRecordReader::ReadRect() {
    CGRect r;
    r.left = ReadFloat();
    r.top = ReadFloat();
    r.right = ReadFloat();
    r.bottom = ReadFloat();
    r.z = ReadFloat();
    return r;
}

CGColor CGRecordReader::ReadColor() {
    CGColor c;
    c.r = ReadFloat();
    c.g = ReadFloat();
    c.b = ReadFloat();
    c.a = ReadFloat();
    return c;
}

CGMatrix CGRecordReader::ReadMatrix() {
    CGMatrix m;
    for (float& e : m.m)
        e = ReadFloat();
    return m;
}

bool CGRecordReader::ReadString(CGString& out) {
    // Once the reader has failed, the source is not read and the string is emptied.
    if (m_blFailed) {
        out.Empty();
        return false;
    }
    const bool ok = m_pFile ? out.Load(*m_pFile) : out.ReadFromBuffer(*m_pBuffer);
    if (!ok) {
        out.Empty();
        Fail(u"bad string record");
    }
    return ok;
}

bool CGRecordReader::ReadBytes(void* dest, uint32_t n) {
    // A zero-byte read touches nothing and reports only whether the reader is still good.
    if (n == 0) return Ok();
    return ReadRaw(dest, n, u"short read");
}

int32_t CGRecordReader::ReadCount(uint32_t bytesPerElement) {
    // Returning early here means a failed reader never consumes a count word.
    if (m_blFailed) return 0;
    int32_t count = 0;
    bool tooLarge = false;
    const bool ok = m_pFile ? DI20::ReadCount(*m_pFile, bytesPerElement, count, &tooLarge)
                            : DI20::ReadCount(*m_pBuffer, bytesPerElement, count, &tooLarge);
    // tooLarge separates the two failures. A count of 100 with 24-byte elements and 2000 bytes
    // left is too large, while a missing count word is a short read.
    if (!ok) Fail(tooLarge ? u"count larger than the bytes left" : u"short read");
    return count;
}

int32_t CGRecordReader::ReadListCount(uint32_t bytesPerElement) {
    if (m_blFailed) return 0;
    int32_t raw = 0;
    // The count word is read raw rather than through DI20::ReadCount, because CheckCount would
    // turn a negative value into 0 and hide it.
    if (!ReadRaw(&raw, 4, u"short read")) return 0;
    if (raw < 0) {
        Fail(u"negative count");
        return 0;
    }
    int32_t count = 0;
    bool tooLarge = false;
    // GetBytesLeft is taken after the count word, so the limit is what remains behind it.
    if (!CheckCount(raw, bytesPerElement, GetBytesLeft(), count, &tooLarge))
        Fail(u"count larger than the bytes left");
    return count;
}

int32_t CGRecordReader::ReadVersion(int32_t newest) {
    const int32_t version = ReadInt32();
    // Any version up to newest is passed on, including negative ones.
    if (version > newest) {
        Fail(u"unknown version");
        return 0;
    }
    return version;
}

uint32_t CGRecordReader::GetBytesLeft() {
    if (m_blFailed) return 0;
    return m_pFile ? m_pFile->GetBytesLeft() : m_pBuffer->GetBytesLeft();
}

// ---- CGRecordWriter ----

CGRecordWriter::CGRecordWriter(CGFile& file, const char16_t* method) : m_pFile(&file), m_szMethod(method) {
    // A writer on a closed file fails at once, so none of its writes reach the file.
    if (!file.IsOpen()) Fail(u"the stream is not open");
}

CGRecordWriter::CGRecordWriter(CGByteBuffer& buffer, const char16_t* method)
    : m_pBuffer(&buffer), m_szMethod(method) {}

void CGRecordWriter::Fail(const char16_t* step) {
    if (m_blFailed) return;
    m_blFailed = true;
    CoreLogFailure(m_szMethod, step);
}

void CGRecordWriter::WriteBytes(const void* data, uint32_t n) {
    // Nothing is written after the first failure. A zero-length write never reaches the file or
    // buffer.
    if (m_blFailed || n == 0) return;
    // Write and Append answer the bytes they stored, and anything short of n fails the writer.
    const uint32_t put = m_pFile ? m_pFile->Write(data, n) : m_pBuffer->Append(data, n);
    if (put != n) Fail(u"short write");
}

void CGRecordWriter::WriteInt32(int32_t v) {
    WriteBytes(&v, 4);
}
void CGRecordWriter::WriteUInt32(uint32_t v) {
    WriteBytes(&v, 4);
}
void CGRecordWriter::WriteFloat(float v) {
    WriteBytes(&v, 4);
}
void CGRecordWriter::WriteByte(uint8_t v) {
    WriteBytes(&v, 1);
}
void CGRecordWriter::WriteBool8(bool v) {
    // A boolean is stored as 0 or 1, so the reader's non-zero test gives back the same value.
    WriteByte(v ? 1 : 0);
}
void CGRecordWriter::WriteBool32(bool v) {
    WriteInt32(v ? 1 : 0);
}

void CGRecordWriter::WriteVec2(const CGVec2& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
}

void CGRecordWriter::WriteVec3(const CGVec3& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
}

void CGRecordWriter::WriteRect(const CGRect& r) {
    WriteFloat(r.left);
    WriteFloat(r.top);
    WriteFloat(r.right);
    WriteFloat(r.bottom);
    WriteFloat(r.z);
}

void CGRecordWriter::WriteColor(const CGColor& c) {
    WriteFloat(c.r);
    WriteFloat(c.g);
    WriteFloat(c.b);
    WriteFloat(c.a);
}

void CGRecordWriter::WriteMatrix(const CGMatrix& m) {
    for (float e : m.m)
        WriteFloat(e);
}

void CGRecordWriter::WriteString(const CGString& s) {
    if (m_blFailed) return;
    const bool ok = m_pFile ? s.Write(*m_pFile) : s.WriteToBuffer(*m_pBuffer);
    // The string's own writer reports success or failure, and a failure here is logged as a short
    // write.
    if (!ok) Fail(u"short write");
}

} // namespace DI20
