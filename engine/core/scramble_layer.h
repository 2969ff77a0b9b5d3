// DI20::CGScrambleLayer: a stream that wraps another stream and scrambles what passes through it.
// The wrapped stream stores bytes as they come; the layer alone knows the scrambled mode: it looks
// for the scramble header on the wrapped stream (scramble.h), writes the header straight to it,
// undoes the transform on every Read and applies it on every Write (the key restarting with each
// call), and answers sizes without the header. A layer that is not in scrambled mode passes bytes
// through unchanged.
//
// The disk and memory files are such layers over their plain streams, so every open detects a
// scrambled file and every read of one unscrambles; any other stream can be wrapped the same way:
//     CGScrambleLayer scrambled(plainStream);
//     scrambled.SetScrambled(true);
//     if (!scrambled.WriteScrambleHeader() || scrambled.Write(data, n) != n) return false;
//
// The wrapped stream is borrowed and must outlive the layer. Main thread only.
#pragma once

#include "engine/core/cg_file.h"

namespace DI20 {

class CGScrambleLayer : public CGFile {
public:
    // A plain layer over inner; the open and found flags follow inner's.
    explicit CGScrambleLayer(CGFile& inner);

    // Closes the wrapped stream; the scrambled flag is cleared.
    void Close() override;
    // Close, then the wrapped open; a successful open looks for the scramble header at the start,
    // in one read.
    bool OpenA(const char* name, uint32_t access, bool useSearchFolders) override;
    bool Open(const char16_t* name, uint32_t access, bool useSearchFolders) override;
    // Close (the scrambled flag of a closed stream survives it), then the wrapped create; with the
    // scrambled flag set the header is written at once, and when that fails the stream is closed
    // and false answered.
    bool CreateA(const char* name, uint32_t access) override;
    bool Create(const char16_t* name, uint32_t access) override;
    // Writes the header to the wrapped stream at its position, unscrambled; true when all of it
    // was written.
    virtual bool WriteScrambleHeader();
    // The wrapped read; in scrambled mode the bytes that came are unscrambled.
    uint32_t Read(void* buffer, uint32_t n) override;
    // In scrambled mode a scrambled copy is made in the process-wide scratch buffer (grown to n
    // first; 0 when it cannot grow) and written; otherwise the data are written as they are.
    uint32_t Write(const void* data, uint32_t n) override;
    uint32_t Tell() override;
    uint32_t Seek(int32_t offset, int32_t origin) override;
    bool Truncate() override;
    // The rest of the content through this layer (unscrambled), four zero bytes after it.
    bool ReadAll(CGByteBuffer& buffer) override;
    // The wrapped size; withoutHeader subtracts the header in scrambled mode.
    uint32_t GetSize(bool withoutHeader) override;
    bool IsScrambled() const override { return m_blScrambled; }
    // Set before Create to write a scrambled stream.
    void SetScrambled(bool scrambled) { m_blScrambled = scrambled; }
    // Sets the open flag and the scrambled flag from the header check on the wrapped stream
    // (position after the header when found, back where it was otherwise); false when the
    // wrapped stream is closed.
    virtual bool DetectScrambleHeader();

protected:
    // Copies the wrapped stream's open and found flags.
    void FollowInner();
    CGFile& GetInner() const { return m_rInner; }
    // Ends a create once the wrapped stream answered it: follows its flags and, in scrambled mode,
    // writes the header; when that fails the stream is closed. Answers the open flag.
    bool CreateThen(bool created);

private:
    // The header check on the wrapped stream just opened (so standing at its start).
    void DetectHeaderAtStart();

    CGFile& m_rInner;
    bool m_blScrambled = false;
};

// The process-wide scratch buffer that scrambled writes copy into (grown to each write's size,
// never shrunk; freed by ShutdownDataFiles). Main thread only.
CGByteBuffer& GetScrambledWriteScratch();

} // namespace DI20
