/*
 * Builds the strategy guide's object tree from its XML text and moves a reader's position through
 * it. Read runs ReadContents, which makes one chapter per table-of-contents list item, and then
 * ReadBody, which attaches each body chapter's pages to the first matching chapter; after that it
 * numbers the pages. ReadPage fills each page's images and texts. Chapters, pages and images are
 * reference counted, and each has its own attribute table. The page-turning methods and the
 * queries all go through m_position, whose chapter is cast to unsigned, so a negative chapter
 * finds no chapter.
 */
#include "engine/core/strategy_guide.h"

#include "engine/core/book_chapters.h"
#include "engine/core/cg_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/tag_scanner.h"

namespace DI20 {

namespace {

// A heading or list item's text starts this many units after the start of its "<h2" / "<li".
constexpr int32_t kItemTextOffset = 4;

// The text of an item whose opening tag starts at start, up to the next closing tag (searched after
// the opening tag's name, nameLength units, and starting before limit: the end of the enclosing
// element). Answers the position after the closing tag, or -1 (out left empty) when there is none.
int32_t ReadItemText(const CGXmlText& xml, int32_t start, int32_t nameLength, const char16_t* closing,
                     int32_t closingLength, int32_t limit, CGString& out) {
    // The closing tag is searched for after the opening tag's name and must start before limit, so
    // an item whose closing tag lies outside its enclosing element counts as unclosed.
    const int32_t end = xml.Find(closing, start + nameLength, limit);
    if (end < 0) {
        // A zero-length range gives out the empty text, so no earlier value survives a failed
        // read.
        xml.CopyRange(0, 0, out);
        return -1;
    }
    // kItemTextOffset skips "<h2>" or "<li>": for an item at 10 whose "</li>" is at 18, the copy
    // is units 14 to 17 and the answer is 23.
    xml.CopyRange(start + kItemTextOffset, end, out);
    return end + closingLength;
}

// The items of the first "<ul" list that starts at or after from and before limit, in order:
// take(text) for each. Stops at an item without its "</li>" or when take answers false.
template <class Take>
void ReadListItems(const CGXmlText& xml, int32_t from, int32_t limit, Take take) {
    SXmlElement list;
    if (!xml.FindElement(u"<ul", u"</ul>", from, limit, list)) return;
    // Items are searched only between the end of "<ul" and the start of "</ul>", and each search
    // resumes after the previous item's closing tag.
    int32_t item = xml.Find(u"<li", list.inner, list.end);
    CGString text;
    while (item >= 0) {
        const int32_t next = ReadItemText(xml, item, 3, u"</li>", 5, list.end, text);
        // Either an unclosed item or a false from take ends the whole list, and the items already
        // taken stay.
        if (next < 0 || !take(text)) return;
        item = xml.Find(u"<li", next, list.end);
    }
}

} // namespace

// ---- Text list, image, page, chapter ----

CGSGChapterPageTextList::CGSGChapterPageTextList() : m_pAttributes(NewAttributeTable()) {
    m_arrTexts.SetGrowStep(8);
}

CGSGChapterPageTextList::~CGSGChapterPageTextList() {
    m_arrTexts.DeleteAll();
}

const char16_t* CGSGChapterPageTextList::GetText(uint32_t i) const {
    const CGString* text = m_arrTexts.GetAt(i);
    return text ? text->GetText() : nullptr;
}

bool CGSGChapterPageTextList::AddText(const CGString& text) {
    // The array holds its own heap copy, so the caller's string may change afterwards; when the
    // append fails the copy is deleted here because nothing else holds it.
    CGString* copy = new CGString;
    copy->Assign(text.GetText());
    if (!m_arrTexts.AddPointer(copy)) {
        delete copy;
        return false;
    }
    return true;
}

CGSGChapterPageImage::CGSGChapterPageImage() : m_pAttributes(NewAttributeTable()) {}

CGSGChapterPageImage::~CGSGChapterPageImage() = default;

CGSGChapterPage::CGSGChapterPage() : m_pAttributes(NewAttributeTable()) {
    m_arrImages.SetGrowStep(8);
}

CGSGChapterPage::~CGSGChapterPage() {
    CleanUp();
}

CGSGChapterPageTextList* CGSGChapterPage::GetOrCreateTextList() {
    // The list is created only when a page's first text arrives, so a page whose list has no items
    // keeps a null list.
    if (!m_pTextList) m_pTextList = TRefPtr<CGSGChapterPageTextList>::Adopt(new CGSGChapterPageTextList);
    return m_pTextList;
}

void CGSGChapterPage::CleanUp() {
    m_pTextList.Reset();
    m_arrImages.ReleaseAll();
}

CGSGChapter::CGSGChapter() : m_pAttributes(NewAttributeTable()) {
    m_arrPages.SetGrowStep(8);
}

CGSGChapter::~CGSGChapter() {
    CleanUp();
}

void CGSGChapter::CleanUp() {
    CleanUpAll(m_arrPages);
}

// ---- The guide ----

CGStrategyGuideXML::CGStrategyGuideXML() : m_pAttributes(NewAttributeTable()) {
    m_arrChapters.SetGrowStep(8);
}

CGStrategyGuideXML::~CGStrategyGuideXML() {
    CleanUp();
}

bool CGStrategyGuideXML::Load() {
    return LoadDataFile(u"guide.xml");
}

// ReadContents must run first, because ReadBody files pages only under chapters it made; a text
// without a table of contents therefore keeps no pages. Numbering comes last so that it sees every
// page.
bool CGStrategyGuideXML::Read(const CGXmlText& xml) {
    ReadContents(xml);
    ReadBody(xml);
    NumberPages(m_arrChapters);
    return true;
}

void CGStrategyGuideXML::ReadContents(const CGXmlText& xml) {
    SXmlElement toc;
    if (!xml.FindElement(u"<toc", u"</toc>", 0, -1, toc)) return;
    // The "<toc" tag's attributes go into the guide's table, and pos is the unit after the tag's
    // '>', where the heading and list searches begin.
    const int32_t pos = xml.ScanAttributes(toc.inner, toc.end, m_pAttributes);
    // The heading.
    const int32_t heading = xml.Find(u"<h2", pos, toc.end);
    // Only the first heading inside the table of contents is read, and an unclosed heading leaves
    // the title empty.
    if (heading >= 0) ReadItemText(xml, heading, 3, u"</h2>", 5, toc.end, m_strTitle);
    // The chapter list. An item without its "</li>" ends it (it would otherwise make a chapter with
    // no title, which matches every heading).
    ReadListItems(xml, pos, toc.end, [this](const CGString& title) {
        // A chapter that cannot be made stops the list, so chapter indexes stay in list order.
        CGSGChapter* chapter = AppendNew(m_arrChapters);
        if (!chapter) return false;
        chapter->GetTitle().Assign(title.GetText());
        return true;
    });
}

void CGStrategyGuideXML::ReadBody(const CGXmlText& xml) {
    SXmlElement guide;
    if (!xml.FindElement(u"<guide", u"</guide>", 0, -1, guide)) return;
    int32_t pos = xml.ScanAttributes(guide.inner, guide.end, m_pAttributes);
    // The finders keep their last hit, so the body's pages, which are searched forward in order,
    // share one search for each closing form instead of running one per image.
    CGXmlNextFind imageEnds[2] = {{xml, u"</img>"}, {xml, u"/>"}};
    SXmlElement chapterTag;
    while (xml.FindElement(u"<chapter", u"</chapter>", pos, guide.end, chapterTag)) {
        // pos is advanced before any continue, so a dropped chapter still moves the search past
        // its "</chapter>" and the loop ends.
        pos = chapterTag.after;
        // The heading names the table-of-contents chapter the pages belong to.
        CGString heading;
        const int32_t headingStart = xml.Find(u"<h2", chapterTag.inner, chapterTag.end);
        if (headingStart >= 0) ReadItemText(xml, headingStart, 3, u"</h2>", 5, chapterTag.end, heading);
        CGSGChapter* chapter = nullptr;
        for (uint32_t i = 0; i < m_arrChapters.GetCount() && !chapter; ++i) {
            CGSGChapter* candidate = m_arrChapters.GetAt(i);
            const CGString& title = candidate->GetTitle();
            // An empty title matches any heading, while an empty heading matches only an empty
            // title. When two body chapters name one title, both add pages to the same chapter,
            // and later attribute values replace earlier ones.
            if (!title.HasText() || title.Compare(heading.GetText()) == 0) chapter = candidate;
        }
        if (!chapter) continue;
        // The chapter tag's attributes go to the matched chapter, and its pages are searched from
        // after the tag's '>'.
        int32_t pagePos = xml.ScanAttributes(chapterTag.inner, chapterTag.end, chapter->GetAttributes());
        SXmlElement pageTag;
        while (xml.FindElement(u"<page", u"</page>", pagePos, chapterTag.end, pageTag)) {
            ReadPage(xml, chapter, pageTag.start, pageTag.end, imageEnds);
            pagePos = pageTag.after;
        }
    }
}

void CGStrategyGuideXML::ReadPage(const CGXmlText& xml, CGSGChapter* chapter, int32_t pageStart,
                                  int32_t pageEnd, CGXmlNextFind (&imageEnds)[2]) {
    const auto page = TRefPtr<CGSGChapterPage>::Adopt(new CGSGChapterPage);
    // The chapter takes the page before it is filled, so a page whose images or texts fail
    // part-way still counts and is numbered.
    if (!chapter->AddPage(page)) return;
    // Five units skip "<page", and bodyStart is the unit after the tag's '>'.
    const int32_t bodyStart = xml.ScanAttributes(pageStart + 5, pageEnd, page->GetAttributes());
    // Images: each ends at the next "</img>", else at the next "/>".
    int32_t pos = bodyStart;
    for (;;) {
        const int32_t image = xml.Find(u"<img", pos, pageEnd);
        if (image < 0) break;
        // The first "</img>" at or after the tag's name is used whenever the text has one; only a
        // text with none falls back to the first "/>", and with neither the image loop ends.
        int32_t imageEnd = imageEnds[0].Find(image + 4);
        if (imageEnd < 0) imageEnd = imageEnds[1].Find(image + 4);
        if (imageEnd < 0) break;
        const auto record = TRefPtr<CGSGChapterPageImage>::Adopt(new CGSGChapterPageImage);
        page->AddImage(record);
        // The next search resumes after the image tag's '>', or at imageEnd when no '>' comes
        // before it.
        pos = xml.ScanAttributes(image + 4, imageEnd, record->GetAttributes());
    }
    // The text list: the first "<ul" inside the page.
    ReadListItems(xml, bodyStart, pageEnd, [&page](const CGString& text) {
        CGSGChapterPageTextList* texts = page->GetOrCreateTextList();
        return texts && texts->AddText(text);
    });
}

void CGStrategyGuideXML::CleanUp() {
    CleanUpAll(m_arrChapters);
    // The attribute table is emptied, not released, so GetAttributes keeps answering the same
    // table.
    if (m_pAttributes) m_pAttributes->Clear();
    m_strTitle.Free();
    m_position.Clear();
}

// ---- Position and page turning ----

CGSGChapter* CGStrategyGuideXML::CurChapter() const {
    // Chapter -1 becomes 0xFFFFFFFF, which is past any count, so no chapter is current.
    return m_arrChapters.GetAt(static_cast<uint32_t>(m_position.GetChapter()));
}

CGSGChapterPage* CGStrategyGuideXML::CurPage() const {
    const CGSGChapter* chapter = CurChapter();
    return chapter ? chapter->GetPage(static_cast<uint32_t>(m_position.GetPage())) : nullptr;
}

bool CGStrategyGuideXML::ChapterHasPages(uint32_t i) const {
    const CGSGChapter* chapter = m_arrChapters.GetAt(i);
    return chapter && chapter->GetPageCount() > 0;
}

void CGStrategyGuideXML::SetPosition(const CGSGPosition& position) {
    m_position.Assign(position);
    const uint32_t count = m_arrChapters.GetCount();
    // With 3 chapters, a chapter of 7, or -1 read as unsigned, becomes 2. With no chapters the
    // chapter becomes -1 and the page is left as given.
    if (static_cast<uint32_t>(m_position.GetChapter()) >= count)
        m_position.SetChapter(static_cast<int32_t>(count) - 1);
    if (const CGSGChapter* chapter = CurChapter()) {
        const int32_t pages = static_cast<int32_t>(chapter->GetPageCount());
        // In a chapter of 4 pages, page -2 becomes 0 and page 9 becomes 3; a chapter with no pages
        // ends at page -1, where CurPage finds nothing.
        if (m_position.GetPage() < 0) m_position.SetPage(0);
        if (m_position.GetPage() >= pages) m_position.SetPage(pages - 1);
    }
}

bool CGStrategyGuideXML::HasPrevPage() const {
    if (!CurChapter()) return false;
    if (m_position.GetPage() > 0) return true;
    // Only earlier chapters that have pages count, because PrevPage skips empty ones.
    for (uint32_t i = 0; i < static_cast<uint32_t>(m_position.GetChapter()); ++i) {
        if (ChapterHasPages(i)) return true;
    }
    return false;
}

bool CGStrategyGuideXML::HasNextPage() const {
    const CGSGChapter* chapter = CurChapter();
    if (!chapter) return false;
    // This mirrors NextPage: either there is another page in this chapter or a later chapter has
    // pages.
    if (m_position.GetPage() + 1 < static_cast<int32_t>(chapter->GetPageCount())) return true;
    for (uint32_t i = static_cast<uint32_t>(m_position.GetChapter()) + 1; i < m_arrChapters.GetCount(); ++i) {
        if (ChapterHasPages(i)) return true;
    }
    return false;
}

void CGStrategyGuideXML::NextPage() {
    const CGSGChapter* chapter = CurChapter();
    if (!chapter) return;
    const int32_t pages = static_cast<int32_t>(chapter->GetPageCount());
    if (m_position.GetPage() + 1 < pages) {
        m_position.SetPage(m_position.GetPage() + 1);
        return;
    }
    // Empty chapters are skipped: from chapter 1's last page, with chapter 2 empty and chapter 3
    // holding pages, the position becomes chapter 3, page 0.
    for (uint32_t i = static_cast<uint32_t>(m_position.GetChapter()) + 1; i < m_arrChapters.GetCount(); ++i) {
        if (ChapterHasPages(i)) {
            m_position.SetChapter(static_cast<int32_t>(i));
            m_position.SetPage(0);
            return;
        }
    }
    // With no later page the position stays on the chapter's last page, which also brings a page
    // index beyond the count back into range.
    m_position.SetPage(pages - 1);
}

void CGStrategyGuideXML::PrevPage() {
    if (!CurChapter()) return;
    // Page 0 and negative pages both fall through to the earlier chapters.
    if (m_position.GetPage() - 1 >= 0) {
        m_position.SetPage(m_position.GetPage() - 1);
        return;
    }
    for (int32_t i = m_position.GetChapter() - 1; i >= 0; --i) {
        if (ChapterHasPages(static_cast<uint32_t>(i))) {
            m_position.SetChapter(i);
            // An earlier chapter is entered at its last page, so turning forward and then back
            // returns to the same page.
            m_position.SetPage(
                static_cast<int32_t>(m_arrChapters.GetAt(static_cast<uint32_t>(i))->GetPageCount()) - 1);
            return;
        }
    }
    // With no earlier page the position stays on page 0 of the current chapter.
    m_position.SetPage(0);
}

// ---- Queries ----

const char16_t* CGStrategyGuideXML::GetCurChapterTitle() const {
    const CGSGChapter* chapter = CurChapter();
    return chapter ? chapter->GetTitle().GetText() : nullptr;
}

const char16_t* CGStrategyGuideXML::GetChapterTitle(uint32_t i) const {
    const CGSGChapter* chapter = m_arrChapters.GetAt(i);
    return chapter ? chapter->GetTitle().GetText() : nullptr;
}

int32_t CGStrategyGuideXML::GetChapterPageCount(uint32_t i) const {
    const CGSGChapter* chapter = m_arrChapters.GetAt(i);
    // -1 tells an index outside the chapters apart from a chapter that has no pages.
    return chapter ? static_cast<int32_t>(chapter->GetPageCount()) : -1;
}

int32_t CGStrategyGuideXML::GetCurPageNumber() const {
    const CGSGChapterPage* page = CurPage();
    return page ? page->GetPageNumber() : 0;
}

uint32_t CGStrategyGuideXML::GetCurPageTextCount() const {
    const CGSGChapterPage* page = CurPage();
    // A page without a text list counts as having no texts.
    return page && page->GetTextList() ? page->GetTextList()->GetTextCount() : 0;
}

const char16_t* CGStrategyGuideXML::GetCurPageText(uint32_t i) const {
    const CGSGChapterPage* page = CurPage();
    return page && page->GetTextList() ? page->GetTextList()->GetText(i) : nullptr;
}

uint32_t CGStrategyGuideXML::GetCurPageImageCount() const {
    const CGSGChapterPage* page = CurPage();
    return page ? page->GetImageCount() : 0;
}

const char16_t* CGStrategyGuideXML::GetCurPageImageAttribute(uint32_t i, const char16_t* key) const {
    const CGSGChapterPage* page = CurPage();
    const CGSGChapterPageImage* image = page ? page->GetImage(i) : nullptr;
    // The answer is null when there is no current page, no image i, or no such key in the image's
    // attributes.
    return image && image->GetAttributes() ? image->GetAttributes()->GetString(key) : nullptr;
}

} // namespace DI20
