/*
 * Implements CGFile's shared helpers over its pure virtual calls: UTF-8 names are converted to
 * UTF-16 for Open and Create, and offset reads, progress, bytes left and whole reads are built
 * from Tell, Seek, GetSize, Read and Write.
 */
#include "engine/core/cg_file.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/utf_convert.h"

#include <cstring>
#include <string>

namespace DI20 {

CGFile::~CGFile() = default;

bool CGFile::OpenA(const char* name, uint32_t access, bool useSearchFolders) {
    // A null name closes whatever was open and fails without calling Open.
    if (!name) {
        Close();
        return false;
    }
    const std::u16string wide = Utf8ToUtf16(name);
    return Open(wide.c_str(), access, useSearchFolders);
}

bool CGFile::CreateA(const char* name, uint32_t access) {
    if (!name) {
        Close();
        return false;
    }
    const std::u16string wide = Utf8ToUtf16(name);
    return Create(wide.c_str(), access);
}

uint32_t CGFile::ReadAt(uint32_t offset, void* buffer, uint32_t n) {
    const uint32_t position = Tell();
    uint32_t got = 0;
    // Reads only when Seek lands exactly on offset (a failed Seek answers 0xFFFFFFFF); the seek
    // back runs either way.
    if (Seek(static_cast<int32_t>(offset), SEEK_ORIGIN_BEGIN) == offset) got = Read(buffer, n);
    Seek(static_cast<int32_t>(position), SEEK_ORIGIN_BEGIN);
    return got;
}

uint32_t CGFile::WriteBuffer(const CGByteBuffer& buffer) {
    return Write(buffer.GetData(), buffer.GetSize());
}

uint32_t CGFile::WriteText(const char16_t* text, bool addLineEnd) {
    uint32_t written = 0;
    if (text) {
        const size_t units = std::char_traits<char16_t>::length(text);
        // Write takes bytes, not units: 5 UTF-16 units write 10 bytes, and CR LF is two units, so
        // 4 bytes.
        if (units > 0) written += Write(text, static_cast<uint32_t>(units * 2));
    }
    if (addLineEnd) written += Write(u"\r\n", 4);
    return written;
}

float CGFile::GetProgress() {
    const uint32_t size = GetSize(false);
    if (size == 0) return 0.0f;
    return static_cast<float>(Tell()) / static_cast<float>(size);
}

bool CGFile::ReadAll(CGByteBuffer& buffer) {
    if (!m_blOpen) return false;
    const uint32_t n = GetSize(true);
    // The limit keeps n + 4 inside the int32 range for the allocation.
    if (n == 0 || n > INT32_MAX - 4u) return false;
    if (!buffer.Allocate(n + 4)) return false;
    buffer.ZeroFrom(n >= 4 ? n - 4 : 0);
    buffer.SetSize(n);
    return Read(buffer.GetData(), n) == n;
}

uint32_t CGFile::GetBytesLeft() {
    if (!m_blOpen) return 0;
    const uint32_t size = GetSize(false);
    const uint32_t pos = Tell();
    // A position past the end answers 0 instead of wrapping.
    return pos < size ? size - pos : 0;
}

} // namespace DI20
