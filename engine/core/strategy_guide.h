// The strategy guide "guide.xml" (one per language, found through the search folders): a table of
// contents naming the chapters and a body giving each chapter's pages, each with images and lines
// of text. CGStrategyGuideXML reads it into chapters, pages, text lists and images, numbers the
// pages through the whole guide and keeps the reader's position with the page-turning rules.
//
//     <toc><h2>Guide title</h2><ul><li>Chapter one</li><li>Chapter two</li></ul></toc>
//     <guide>
//       <chapter><h2>Chapter one</h2>
//         <page><img src="a.png" position="left"/><ul><li>Text</li></ul></page>
//       </chapter>
//     </guide>
//
// Elements are found by their opening-tag prefix and closing tag only. A heading or list item's
// text runs from the fourth unit after the start of its "<h2" / "<li" up to its closing tag; a
// missing closing tag gives an empty heading or ends that list. A body chapter is matched to the
// first table-of-contents chapter with the same title (a title with no text matches any heading);
// one without a match is dropped with its pages. A page's text list is the first "<ul" inside the
// page: a page without one has no texts.
//
// Chapter indexes compare as unsigned values: before SetPosition the chapter is -1 and every
// current-page query answers 0 or null, and page turning does nothing.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/core/sg_position.h"
#include "engine/core/xml_document.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGXmlText;
class CGXmlNextFind;
class CStrLocTable;

class CGSGChapterPageTextList : public CRefCounter {
public:
    CGSGChapterPageTextList();
    CStrLocTable* GetAttributes() const { return m_pAttributes; }
    uint32_t GetTextCount() const { return m_arrTexts.GetCount(); }
    // Text i, null out of range.
    const char16_t* GetText(uint32_t i) const;
    // Appends a copy of the text; false when memory ran out.
    bool AddText(const CGString& text);

protected:
    ~CGSGChapterPageTextList() override;

private:
    TRefPtr<CStrLocTable> m_pAttributes; // not filled by the reader
    CGStringArray m_arrTexts;
};

class CGSGChapterPageImage : public CRefCounter {
public:
    CGSGChapterPageImage();
    // The attributes of its "<img" tag ("src", "position").
    CStrLocTable* GetAttributes() const { return m_pAttributes; }

protected:
    ~CGSGChapterPageImage() override;

private:
    TRefPtr<CStrLocTable> m_pAttributes;
};

class CGSGChapterPage : public CRefCounter {
public:
    CGSGChapterPage();
    // The text list, or null when the page has none.
    CGSGChapterPageTextList* GetTextList() const { return m_pTextList; }
    // The list, created on first use; null when memory ran out.
    CGSGChapterPageTextList* GetOrCreateTextList();
    CStrLocTable* GetAttributes() const { return m_pAttributes; }
    uint32_t GetImageCount() const { return m_arrImages.GetCount(); }
    CGSGChapterPageImage* GetImage(uint32_t i) const { return m_arrImages.GetAt(i); }
    bool AddImage(CGSGChapterPageImage* image) { return m_arrImages.AppendRef(image); }
    int32_t GetPageNumber() const { return m_nPageNumber; }
    void SetPageNumber(int32_t number) { m_nPageNumber = number; }
    // Releases the list and the images.
    void CleanUp();

protected:
    ~CGSGChapterPage() override;

private:
    TRefPtr<CGSGChapterPageTextList> m_pTextList;
    TRefPtr<CStrLocTable> m_pAttributes;
    TRefArray<CGSGChapterPageImage> m_arrImages;
    int32_t m_nPageNumber = 0;
};

class CGSGChapter : public CRefCounter {
public:
    CGSGChapter();
    const CGString& GetTitle() const { return m_strTitle; }
    CGString& GetTitle() { return m_strTitle; }
    uint32_t GetPageCount() const { return m_arrPages.GetCount(); }
    CGSGChapterPage* GetPage(uint32_t i) const { return m_arrPages.GetAt(i); }
    bool AddPage(CGSGChapterPage* page) { return m_arrPages.AppendRef(page); }
    CStrLocTable* GetAttributes() const { return m_pAttributes; }
    // Cleans and releases the pages.
    void CleanUp();

protected:
    ~CGSGChapter() override;

private:
    CGString m_strTitle;
    TRefArray<CGSGChapterPage> m_arrPages;
    TRefPtr<CStrLocTable> m_pAttributes;
};

class CGStrategyGuideXML : public CGXmlDocument {
public:
    CGStrategyGuideXML();

    // Opens "guide.xml" through the search folders, else by its shipped name; false when neither
    // opens; otherwise Parse (see CGXmlDocument).
    bool Load();
    // Releases every chapter and empties the attribute table; position chapter 0, page 0.
    void CleanUp();

    // Takes the position: a chapter at or beyond the count (unsigned) becomes the last chapter;
    // for a valid chapter, a negative page becomes 0 and a page at or beyond its count the last.
    void SetPosition(const CGSGPosition& position);
    const CGSGPosition& GetPosition() const { return m_position; }

    bool HasPrevPage() const;
    bool HasNextPage() const;
    void PrevPage();
    void NextPage();

    uint32_t GetChapterCount() const { return m_arrChapters.GetCount(); }
    const char16_t* GetCurChapterTitle() const;
    const char16_t* GetChapterTitle(uint32_t i) const;
    // The page count of chapter i, -1 for an index outside the chapters.
    int32_t GetChapterPageCount(uint32_t i) const;
    // The current page's running number, 0 without a current page.
    int32_t GetCurPageNumber() const;
    uint32_t GetCurPageTextCount() const;
    const char16_t* GetCurPageText(uint32_t i) const;
    uint32_t GetCurPageImageCount() const;
    const char16_t* GetCurPageImageAttribute(uint32_t i, const char16_t* key) const;
    // The table of contents' heading.
    const CGString& GetTitle() const { return m_strTitle; }
    // The attributes of the "<toc" and "<guide" tags.
    CStrLocTable* GetAttributes() const { return m_pAttributes; }

protected:
    ~CGStrategyGuideXML() override;

private:
    // True, also when a part is missing.
    bool Read(const CGXmlText& xml) override;
    void ReadContents(const CGXmlText& xml);
    void ReadBody(const CGXmlText& xml);
    // imageEnds: the finders of "</img>" and "/>", shared by every page of the body.
    void ReadPage(const CGXmlText& xml, CGSGChapter* chapter, int32_t pageStart, int32_t pageEnd,
                  CGXmlNextFind (&imageEnds)[2]);
    CGSGChapter* CurChapter() const;
    CGSGChapterPage* CurPage() const;
    bool ChapterHasPages(uint32_t i) const;

    CGSGPosition m_position;
    TRefArray<CGSGChapter> m_arrChapters;
    TRefPtr<CStrLocTable> m_pAttributes;
    CGString m_strTitle;
};

} // namespace DI20
