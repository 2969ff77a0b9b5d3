// The story book "story.xml" (localised, found through the search folders) and the book progress
// kept in player profiles.
//
//     <STORY>
//       <CHAPTER>
//         <PAGE template="page_left" title="The gate">
//           <TEXT ctrl_id="txt_1">Text as it stands,
//     line breaks included</TEXT>
//         </PAGE>
//       </CHAPTER>
//     </STORY>
//
// A chapter, page or text whose closing tag is missing ends the reading of that level. Pages are
// numbered from 0 through the whole book.
//
// Chapter and page indexes compare as unsigned values, so -1 is never a valid index: an empty book
// answers every query with 0 or null and page turning does nothing.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/core/xml_document.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGXmlText;
class CStrLocTable;

// Which chapters are open and where the reader is. A plain record embedded in the book and in the
// player profile. The current chapter is, in list mode, the unlocked entry at the position (-1
// when the position is outside the list), otherwise the position itself.
//
// Profile record (little-endian): int32 version 1 (not checked on reading), int32 opened, int32
// position, int32 page, uint8 list mode, int32 count, count x int32 unlocked chapters. Reading
// replaces the unlocked list when the count is above 0; a count of 0 leaves the list as it was.
class CBookProgress {
public:
    CBookProgress() { m_arrUnlocked.SetGrowStep(8); }
    // Frees the list block; capacity and count 0.
    ~CBookProgress();
    CBookProgress(const CBookProgress&) = delete;
    CBookProgress& operator=(const CBookProgress&) = delete;

    // Copies every field (the list by value); false when memory ran out (the list is then empty).
    bool Assign(const CBookProgress& other);
    // Counters 0, list mode off, list freed.
    void Reset();
    // False when the chapter is already unlocked (nothing changes) or memory ran out; otherwise
    // appends it, sets opened to the list size and makes it current (position = size - 1).
    bool UnlockChapter(int32_t chapter);
    int32_t GetCurrentChapter() const;

    // Appends the record to the profile write buffer; false when it did not all go in.
    bool WriteToProfileBuffer() const;
    // Reads the record from the profile read buffer. False, with the progress unchanged, when the
    // record is truncated or its count needs more bytes than are left.
    bool ReadFromProfileBuffer();

    uint32_t GetUnlockedCount() const { return m_arrUnlocked.GetCount(); }
    // Unlocked entry i, -1 out of range.
    int32_t GetUnlockedAt(uint32_t i) const;
    void SetUnlockedAt(uint32_t i, int32_t chapter);

    bool m_blListMode = false;
    TValueArray<int32_t> m_arrUnlocked;
    int32_t m_nOpened = 0;
    int32_t m_nPosition = 0;
    int32_t m_nPage = 0;
};

class CGBookChapterPageText : public CRefCounter {
public:
    CGBookChapterPageText();
    const CGString& GetText() const { return m_strText; }
    CGString& GetText() { return m_strText; }
    // The attributes of its "<TEXT" tag ("ctrl_id").
    CStrLocTable* GetAttributes() const { return m_pAttributes; }

protected:
    ~CGBookChapterPageText() override;

private:
    CGString m_strText;
    TRefPtr<CStrLocTable> m_pAttributes;
};

class CGBookChapterPage : public CRefCounter {
public:
    CGBookChapterPage();
    uint32_t GetTextCount() const { return m_arrTexts.GetCount(); }
    CGBookChapterPageText* GetTextAt(uint32_t i) const { return m_arrTexts.GetAt(i); }
    bool AddText(CGBookChapterPageText* text) { return m_arrTexts.AppendRef(text); }
    // The attributes of its "<PAGE" tag ("template", "title").
    CStrLocTable* GetAttributes() const { return m_pAttributes; }
    int32_t GetPageNumber() const { return m_nPageNumber; }
    void SetPageNumber(int32_t number) { m_nPageNumber = number; }
    void CleanUp();

protected:
    ~CGBookChapterPage() override;

private:
    TRefArray<CGBookChapterPageText> m_arrTexts;
    TRefPtr<CStrLocTable> m_pAttributes;
    int32_t m_nPageNumber = 0;
};

class CGBookChapter : public CRefCounter {
public:
    CGBookChapter();
    uint32_t GetPageCount() const { return m_arrPages.GetCount(); }
    CGBookChapterPage* GetPage(uint32_t i) const { return m_arrPages.GetAt(i); }
    bool AddPage(CGBookChapterPage* page) { return m_arrPages.AppendRef(page); }
    CStrLocTable* GetAttributes() const { return m_pAttributes; }
    void CleanUp();

protected:
    ~CGBookChapter() override;

private:
    TRefArray<CGBookChapterPage> m_arrPages;
    TRefPtr<CStrLocTable> m_pAttributes;
};

class CGBook : public CGXmlDocument {
public:
    CGBook();

    // Opens "story.xml" through the search folders, else by its shipped name; false when neither
    // opens; otherwise Parse (see CGXmlDocument).
    bool Load();
    // Releases every chapter, empties the attribute table and resets the progress.
    void CleanUp();

    // Copies the progress in and clamps it to the book: in list mode every unlocked entry to the
    // chapters and, for a valid current chapter, the page to its pages; otherwise the position to
    // at most the opened count and, for a valid chapter, the page likewise.
    void SetProgress(const CBookProgress& progress);
    const CBookProgress& GetProgress() const { return m_progress; }

    bool HasPrevPage() const;
    bool HasNextPage() const;
    void PrevPage();
    void NextPage();

    uint32_t GetChapterCount() const { return m_arrChapters.GetCount(); }
    CGBookChapter* GetChapter(uint32_t i) const { return m_arrChapters.GetAt(i); }
    // An attribute of the current page ("template", "title"), or null.
    const char16_t* GetCurPageAttribute(const char16_t* key) const;
    uint32_t GetCurPageTextCount() const;
    const char16_t* GetCurPageText(uint32_t i) const;
    // Text i's "ctrl_id" attribute, or null.
    const char16_t* GetCurPageTextCtrlID(uint32_t i) const;
    // The attributes of the "<STORY" tag.
    CStrLocTable* GetAttributes() const { return m_pAttributes; }

protected:
    ~CGBook() override;

private:
    // True.
    bool Read(const CGXmlText& xml) override;
    // Positions the reader can take: the unlocked-list size in list mode, else min(opened, chapters).
    int32_t GetPositionLimit() const;
    CGBookChapter* CurChapter() const;
    CGBookChapterPage* CurPage() const;
    // The last page index of the current chapter (-1 without pages or chapter).
    int32_t CurLastPage() const;
    void ClampPage();

    CBookProgress m_progress;
    TRefArray<CGBookChapter> m_arrChapters;
    TRefPtr<CStrLocTable> m_pAttributes;
};

} // namespace DI20
