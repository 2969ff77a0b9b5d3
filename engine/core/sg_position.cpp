/*
 * Stores and restores a chapter and page pair as a 12-byte profile record through the shared
 * profile buffers.
 */
#include "engine/core/sg_position.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/record_io.h"

namespace DI20 {

namespace {

constexpr int32_t kSGPositionVersion = 1;
// Three int32 fields: version, chapter and page.
constexpr uint32_t kSGPositionRecordSize = 12;

} // namespace

void CGSGPosition::Clear() {
    // Leaves chapter 0, unlike a freshly constructed object, whose chapter is -1.
    m_nChapter = 0;
    m_nPage = 0;
}

void CGSGPosition::Assign(const CGSGPosition& other) {
    m_nChapter = other.m_nChapter;
    m_nPage = other.m_nPage;
}

bool CGSGPosition::WriteToProfileBuffer() const {
    CGRecordWriter w(GetProfileWriteBuffer(), u"CGSGPosition::WriteToProfileBuffer");
    w.WriteInt32(kSGPositionVersion);
    w.WriteInt32(m_nChapter);
    w.WriteInt32(m_nPage);
    return w.Ok();
}

bool CGSGPosition::ReadFromProfileBuffer() {
    CGByteBuffer& buffer = GetProfileReadBuffer();
    CGRecordReader r(buffer, u"CGSGPosition::ReadFromProfileBuffer");
    // A short record fails before any field is consumed.
    if (buffer.GetBytesLeft() < kSGPositionRecordSize) {
        r.Fail(u"record shorter than 12 bytes");
        return false;
    }
    r.ReadInt32(); // the version: every version holds the same two fields
    const int32_t chapter = r.ReadInt32();
    const int32_t page = r.ReadInt32();
    // The members change only after all three reads have succeeded.
    if (!r.Ok()) return false;
    m_nChapter = chapter;
    m_nPage = page;
    return true;
}

} // namespace DI20
