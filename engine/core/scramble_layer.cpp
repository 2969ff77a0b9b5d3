/*
 * CGScrambleLayer passes every stream call to the wrapped stream m_rInner. After each call,
 * FollowInner copies the wrapped stream's open and found flags, so the layer's flags track it. A
 * successful open looks for the header at offset 0 and sets m_blScrambled from the result. A
 * create writes the header when the flag is set by then. Read unscrambles the bytes received;
 * Write scrambles a copy in the shared scratch buffer, so the caller's data is not altered. The
 * key restarts with each Read and Write call. Data written in one 300-byte Write must therefore be
 * read back in the same chunking: a second 150-byte Read would start at key byte 0 instead of 150
 * mod 132 = 18.
 */
#include "engine/core/scramble_layer.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/scramble.h"

namespace DI20 {

// One scratch buffer shared by every layer; each scrambled Write overwrites its contents.
CGByteBuffer& GetScrambledWriteScratch() {
    static CGByteBuffer s_buffer;
    return s_buffer;
}

CGScrambleLayer::CGScrambleLayer(CGFile& inner) : m_rInner(inner) {}

void CGScrambleLayer::FollowInner() {
    m_blOpen = m_rInner.IsOpen();
    m_blFoundInSearchFolder = m_rInner.IsFoundInSearchFolder();
}

// Clearing m_blScrambled means a reopened stream starts plain until its own header is found.
void CGScrambleLayer::Close() {
    m_rInner.Close();
    m_blScrambled = false;
    FollowInner();
}

bool CGScrambleLayer::OpenA(const char* name, uint32_t access, bool useSearchFolders) {
    // Closing first drops any previous stream and its scrambled flag before the new open.
    Close();
    const bool opened = m_rInner.OpenA(name, access, useSearchFolders);
    FollowInner();
    if (opened) DetectHeaderAtStart();
    // Answers the open flag as it stands after header detection, not just the wrapped open's
    // result.
    return m_blOpen;
}

bool CGScrambleLayer::Open(const char16_t* name, uint32_t access, bool useSearchFolders) {
    Close();
    const bool opened = m_rInner.Open(name, access, useSearchFolders);
    FollowInner();
    if (opened) DetectHeaderAtStart();
    return m_blOpen;
}

bool CGScrambleLayer::CreateA(const char* name, uint32_t access) {
    Close();
    return CreateThen(m_rInner.CreateA(name, access));
}

bool CGScrambleLayer::Create(const char16_t* name, uint32_t access) {
    Close();
    return CreateThen(m_rInner.Create(name, access));
}

bool CGScrambleLayer::CreateThen(bool created) {
    FollowInner();
    // On success with the flag set, the header goes in before any content, so later writes follow
    // it.
    if (created && m_blScrambled && !WriteScrambleHeader()) {
        // A scrambled file without its header could never be read back.
        Close();
        return false;
    }
    return m_blOpen;
}

bool CGScrambleLayer::WriteScrambleHeader() {
    // The header itself is never scrambled; it goes straight to the wrapped stream.
    const bool written = WriteScrambleHeaderTo(m_rInner);
    FollowInner();
    return written;
}

uint32_t CGScrambleLayer::Read(void* buffer, uint32_t n) {
    // The wrapped stream returns the stored bytes, which are still scrambled at this point.
    const uint32_t got = m_rInner.Read(buffer, n);
    FollowInner();
    // Only the bytes that came are unscrambled: the rest of the caller's buffer stays as it was.
    if (m_blScrambled && buffer && got > 0) ScrambleBytes(buffer, got);
    return got;
}

uint32_t CGScrambleLayer::Write(const void* data, uint32_t n) {
    // A plain stream, null data or zero length goes to the wrapped stream unchanged.
    if (!m_blScrambled || !data || n == 0) {
        const uint32_t written = m_rInner.Write(data, n);
        FollowInner();
        return written;
    }
    CGByteBuffer& scratch = GetScrambledWriteScratch();
    // The scratch grows to the whole write first: a copy cut to its old capacity would lose the
    // rest of the bytes.
    if (scratch.GetCapacity() < n && !scratch.Allocate(n)) return 0;
    // A short copy answers 0 without writing anything.
    if (scratch.Assign(data, n) != n) return 0;
    // Only the scratch copy is scrambled, so the caller's bytes stay plain.
    ScrambleBytes(scratch.GetData(), n);
    const uint32_t written = m_rInner.Write(scratch.GetData(), n);
    FollowInner();
    return written;
}

uint32_t CGScrambleLayer::Tell() {
    const uint32_t position = m_rInner.Tell();
    FollowInner();
    return position;
}

uint32_t CGScrambleLayer::Seek(int32_t offset, int32_t origin) {
    const uint32_t position = m_rInner.Seek(offset, origin);
    FollowInner();
    return position;
}

bool CGScrambleLayer::Truncate() {
    const bool done = m_rInner.Truncate();
    FollowInner();
    return done;
}

bool CGScrambleLayer::ReadAll(CGByteBuffer& buffer) {
    FollowInner();
    return CGFile::ReadAll(buffer);
}

uint32_t CGScrambleLayer::GetSize(bool withoutHeader) {
    // Asks for the full stored size, which includes the header.
    const uint32_t size = m_rInner.GetSize(false);
    FollowInner();
    if (withoutHeader && m_blScrambled) {
        const uint32_t header = GetScrambleHeaderSize();
        // For example, 500 stored bytes give 364. Anything at or under the 136-byte header gives
        // 0.
        return size > header ? size - header : 0;
    }
    return size;
}

void CGScrambleLayer::DetectHeaderAtStart() {
    m_blScrambled = CheckScrambleHeaderAtStart(m_rInner);
    FollowInner();
}

// Answers true whenever the wrapped stream is open, whether or not a header was found. The outcome
// is in IsScrambled.
bool CGScrambleLayer::DetectScrambleHeader() {
    FollowInner();
    if (!m_blOpen) return false;
    m_blScrambled = false;
    m_blScrambled = CheckScrambleHeader(m_rInner);
    FollowInner();
    return true;
}

} // namespace DI20
