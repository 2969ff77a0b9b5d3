// CGSGPosition: the strategy-guide position a player profile keeps (the open chapter and page).
// Its profile record: int32 version 1, int32 chapter, int32 page.
#pragma once

#include <cstdint>

namespace DI20 {

class CGSGPosition {
public:
    // Chapter -1 (no chapter open), page 0.
    CGSGPosition() = default;

    // Chapter 0, page 0.
    void Clear();
    void Assign(const CGSGPosition& other);
    int32_t GetChapter() const { return m_nChapter; }
    int32_t GetPage() const { return m_nPage; }
    void SetChapter(int32_t chapter) { m_nChapter = chapter; }
    void SetPage(int32_t page) { m_nPage = page; }

    // Appends the record to the profile write buffer (GetProfileWriteBuffer, which the profile
    // writer has reserved); false when the 12 bytes could not be appended.
    bool WriteToProfileBuffer() const;
    // Reads the record from the profile read buffer (the version is not checked); false, with
    // the position unchanged, when fewer than 12 bytes are left.
    bool ReadFromProfileBuffer();

private:
    int32_t m_nChapter = -1;
    int32_t m_nPage = 0;
};

} // namespace DI20
