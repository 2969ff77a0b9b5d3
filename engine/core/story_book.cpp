/*
 * Keeps a player's progress through a book and pages through a book loaded from XML. CBookProgress
 * holds the opened count, the position, the page, the list mode and a list of unlocked chapter
 * indices. In list mode, m_nPosition indexes that list; otherwise m_nPosition is itself the
 * chapter index, bounded by the opened count. CGBook::Read builds the tree of chapters, pages and
 * texts. SetProgress brings profile values into range before NextPage and PrevPage move a page
 * within a chapter, then across chapters.
 */
#include "engine/core/story_book.h"

#include "engine/core/book_chapters.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/tag_scanner.h"

#include <algorithm>

namespace DI20 {

namespace {

constexpr int32_t kBookProgressVersion = 1;

} // namespace

// ---- Progress ----

CBookProgress::~CBookProgress() {
    m_arrUnlocked.FreeBuffer();
}

bool CBookProgress::Assign(const CBookProgress& other) {
    // Self-assignment returns early, since resetting the list first would empty the source.
    if (&other == this) return true;
    m_blListMode = other.m_blListMode;
    m_nOpened = other.m_nOpened;
    m_nPosition = other.m_nPosition;
    m_nPage = other.m_nPage;
    m_arrUnlocked.ResetValues();
    // When the reserve fails, the scalar members are already copied but the list is left empty.
    if (!m_arrUnlocked.Reserve(other.m_arrUnlocked.GetCount())) return false;
    for (uint32_t i = 0; i < other.m_arrUnlocked.GetCount(); ++i)
        m_arrUnlocked.Add(other.m_arrUnlocked.GetAt(i));
    return true;
}

void CBookProgress::Reset() {
    m_blListMode = false;
    m_nOpened = 0;
    m_nPosition = 0;
    m_nPage = 0;
    m_arrUnlocked.FreeBuffer();
}

// A chapter already in the list answers false and changes nothing. Otherwise the opened count
// follows the list and the position moves to the new entry: unlocking 7 after {3, 5} gives opened
// 3 and position 2.
bool CBookProgress::UnlockChapter(int32_t chapter) {
    for (uint32_t i = 0; i < m_arrUnlocked.GetCount(); ++i) {
        if (m_arrUnlocked.GetAt(i) == chapter) return false;
    }
    if (!m_arrUnlocked.Add(chapter)) return false;
    m_nOpened = static_cast<int32_t>(m_arrUnlocked.GetCount());
    m_nPosition = m_nOpened - 1;
    return true;
}

int32_t CBookProgress::GetCurrentChapter() const {
    // In list mode, the position indexes m_arrUnlocked. A negative position becomes a huge
    // unsigned index and gives -1.
    if (!m_blListMode) return m_nPosition;
    const uint32_t position = static_cast<uint32_t>(m_nPosition);
    return position < m_arrUnlocked.GetCount() ? m_arrUnlocked.GetAt(position) : -1;
}

int32_t CBookProgress::GetUnlockedAt(uint32_t i) const {
    return i < m_arrUnlocked.GetCount() ? m_arrUnlocked.GetAt(i) : -1;
}

void CBookProgress::SetUnlockedAt(uint32_t i, int32_t chapter) {
    // Only writes when GetItemPtr yields a slot for i.
    if (int32_t* slot = m_arrUnlocked.GetItemPtr(i)) *slot = chapter;
}

bool CBookProgress::WriteToProfileBuffer() const {
    // Layout: version, opened, position, page (each int32), one mode byte, then the count and each
    // entry as int32. Two entries take 4+4+4+4+1+4+8 = 29 bytes.
    CGRecordWriter w(GetProfileWriteBuffer(), u"CBookProgress::WriteToProfileBuffer");
    w.WriteInt32(kBookProgressVersion);
    w.WriteInt32(m_nOpened);
    w.WriteInt32(m_nPosition);
    w.WriteInt32(m_nPage);
    w.WriteByte(m_blListMode ? 1 : 0);
    w.WriteInt32(static_cast<int32_t>(m_arrUnlocked.GetCount()));
    for (uint32_t i = 0; i < m_arrUnlocked.GetCount(); ++i)
        w.WriteInt32(m_arrUnlocked.GetAt(i));
    return w.Ok();
}

bool CBookProgress::ReadFromProfileBuffer() {
    // Every field is read into locals first, so a failure leaves the progress as it was.
    CGRecordReader r(GetProfileReadBuffer(), u"CBookProgress::ReadFromProfileBuffer");
    r.ReadInt32(); // the version: every version holds the same fields
    const int32_t opened = r.ReadInt32();
    const int32_t position = r.ReadInt32();
    const int32_t page = r.ReadInt32();
    const bool listMode = r.ReadByte() != 0;
    const int32_t count = r.ReadListCount(4);
    if (!r.Ok()) return false;
    TValueArray<int32_t> unlocked;
    if (count > 0 && !unlocked.Reserve(static_cast<uint32_t>(count))) {
        r.Fail(u"no memory for the unlocked chapters");
        return false;
    }
    // Stops at the first failed read, leaving a partial local list that is then discarded.
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        unlocked.Add(r.ReadInt32());
    if (!r.Ok()) return false;
    // A count of 0 leaves the unlocked list as it was (stored profiles rely on it).
    if (count > 0) {
        m_arrUnlocked.ResetValues();
        if (!m_arrUnlocked.Reserve(unlocked.GetCount())) return false;
        for (uint32_t i = 0; i < unlocked.GetCount(); ++i)
            m_arrUnlocked.Add(unlocked.GetAt(i));
    }
    // The scalar fields are applied only after the list has been taken over.
    m_nOpened = opened;
    m_nPosition = position;
    m_nPage = page;
    m_blListMode = listMode;
    return true;
}

// ---- Text, page, chapter ----

CGBookChapterPageText::CGBookChapterPageText() : m_pAttributes(NewAttributeTable()) {}

CGBookChapterPageText::~CGBookChapterPageText() = default;

CGBookChapterPage::CGBookChapterPage() : m_pAttributes(NewAttributeTable()) {
    // The page list grows 8 entries at a time.
    m_arrTexts.SetGrowStep(8);
}

CGBookChapterPage::~CGBookChapterPage() {
    CleanUp();
}

void CGBookChapterPage::CleanUp() {
    m_arrTexts.ReleaseAll();
}

CGBookChapter::CGBookChapter() : m_pAttributes(NewAttributeTable()) {
    m_arrPages.SetGrowStep(8);
}

CGBookChapter::~CGBookChapter() {
    CleanUp();
}

void CGBookChapter::CleanUp() {
    CleanUpAll(m_arrPages);
}

// ---- The book ----

CGBook::CGBook() : m_pAttributes(NewAttributeTable()) {
    m_arrChapters.SetGrowStep(8);
}

CGBook::~CGBook() {
    CleanUp();
}

bool CGBook::Load() {
    return LoadDataFile(u"story.xml");
}

bool CGBook::Read(const CGXmlText& xml) {
    SXmlElement story;
    // A document with no STORY element still counts as read, with no chapters.
    if (!xml.FindElement(u"<STORY", u"</STORY>", 0, -1, story)) return true;
    // ScanAttributes answers where the element's content starts, so the child search begins after
    // the attributes.
    int32_t pos = xml.ScanAttributes(story.inner, story.end, m_pAttributes);
    SXmlElement chapterTag;
    // Each child search is bounded by its parent's end and resumes after the previous child, so
    // chapters, pages and texts are taken in document order.
    while (xml.FindElement(u"<CHAPTER", u"</CHAPTER>", pos, story.end, chapterTag)) {
        CGBookChapter* chapter = AppendNew(m_arrChapters);
        // When a chapter cannot be appended, reading stops there but still ends with NumberPages
        // and true.
        if (!chapter) break;
        int32_t pagePos = xml.ScanAttributes(chapterTag.inner, chapterTag.end, chapter->GetAttributes());
        SXmlElement pageTag;
        while (xml.FindElement(u"<PAGE", u"</PAGE>", pagePos, chapterTag.end, pageTag)) {
            const auto page = TRefPtr<CGBookChapterPage>::Adopt(new CGBookChapterPage);
            if (!chapter->AddPage(page)) break;
            int32_t textPos = xml.ScanAttributes(pageTag.inner, pageTag.end, page->GetAttributes());
            SXmlElement textTag;
            while (xml.FindElement(u"<TEXT", u"</TEXT>", textPos, pageTag.end, textTag)) {
                const auto text = TRefPtr<CGBookChapterPageText>::Adopt(new CGBookChapterPageText);
                if (!page->AddText(text)) break;
                // The content runs from the unit after the tag's ">" to "</TEXT>", as it stands.
                const int32_t contentStart =
                    xml.ScanAttributes(textTag.inner, textTag.end, text->GetAttributes());
                xml.CopyRange(contentStart, textTag.end, text->GetText());
                textPos = textTag.after;
            }
            pagePos = pageTag.after;
        }
        pos = chapterTag.after;
    }
    // Runs once, after the whole tree is built.
    NumberPages(m_arrChapters);
    return true;
}

void CGBook::CleanUp() {
    CleanUpAll(m_arrChapters);
    if (m_pAttributes) m_pAttributes->Clear();
    // Clears the progress too, so a reloaded book starts at position 0, page 0.
    m_progress.Reset();
}

// ---- Progress and page turning ----

int32_t CGBook::GetPositionLimit() const {
    // In list mode, the limit is the number of unlocked entries. Otherwise the opened count is
    // clamped to the chapters: opened 7 with 5 chapters gives 5.
    if (m_progress.m_blListMode) return static_cast<int32_t>(m_progress.GetUnlockedCount());
    const int32_t chapters = static_cast<int32_t>(m_arrChapters.GetCount());
    // An opened count below 0 (only a damaged profile holds one) opens nothing.
    return std::clamp(m_progress.m_nOpened, 0, chapters);
}

CGBookChapter* CGBook::CurChapter() const {
    // Resolves the current chapter through GetCurrentChapter, so list mode goes through the
    // unlocked list.
    return m_arrChapters.GetAt(static_cast<uint32_t>(m_progress.GetCurrentChapter()));
}

CGBookChapterPage* CGBook::CurPage() const {
    const CGBookChapter* chapter = CurChapter();
    return chapter ? chapter->GetPage(static_cast<uint32_t>(m_progress.m_nPage)) : nullptr;
}

int32_t CGBook::CurLastPage() const {
    const CGBookChapter* chapter = CurChapter();
    // A chapter with 3 pages gives 2. No current chapter gives -1.
    return chapter ? static_cast<int32_t>(chapter->GetPageCount()) - 1 : -1;
}

// Brings the page into 0 to the last page. With no current chapter, the page is left as it is.
void CGBook::ClampPage() {
    if (!CurChapter()) return;
    const int32_t last = CurLastPage();
    if (m_progress.m_nPage > last) m_progress.m_nPage = last;
    if (m_progress.m_nPage < 0) m_progress.m_nPage = 0;
}

// Takes the progress, then brings it into range. In list mode with 4 chapters, unlocked {2, 9, -3}
// becomes {2, 3, 0}. Otherwise, opened 2 with position 5 gives position 2.
void CGBook::SetProgress(const CBookProgress& progress) {
    m_progress.Assign(progress);
    if (m_progress.m_blListMode) {
        const int32_t last = static_cast<int32_t>(m_arrChapters.GetCount()) - 1;
        for (uint32_t i = 0; i < m_progress.GetUnlockedCount(); ++i) {
            int32_t chapter = m_progress.GetUnlockedAt(i);
            if (chapter > last) chapter = last;
            if (chapter < 0) chapter = 0;
            m_progress.SetUnlockedAt(i, chapter);
        }
    } else if (m_progress.m_nPosition > m_progress.m_nOpened) {
        m_progress.m_nPosition = m_progress.m_nOpened;
    }
    // A profile may hold any values: no position or page below 0 reaches the page arithmetic.
    m_progress.m_nPosition = std::max(m_progress.m_nPosition, 0);
    m_progress.m_nPage = std::max(m_progress.m_nPage, 0);
    ClampPage();
}

bool CGBook::HasPrevPage() const {
    // Any page after the first, or any position after the first, has something before it.
    return m_progress.m_nPage > 0 || m_progress.m_nPosition > 0;
}

bool CGBook::HasNextPage() const {
    if (!CurChapter()) return false;
    if (m_progress.m_nPage < CurLastPage()) return true;
    // Past the current chapter's last page, a next page exists only while another position is
    // below the limit. With limit 2 and position 1, there is none.
    return m_progress.m_nPosition + 1 < GetPositionLimit();
}

void CGBook::NextPage() {
    if (!CurChapter()) return;
    if (m_progress.m_nPage < CurLastPage()) {
        ++m_progress.m_nPage;
        return;
    }
    // Moves to the next chapter's first page.
    if (m_progress.m_nPosition + 1 < GetPositionLimit()) {
        ++m_progress.m_nPosition;
        m_progress.m_nPage = 0;
        return;
    }
    // No further chapter: stay on the last page of the last available one.
    m_progress.m_nPosition = GetPositionLimit() - 1;
    if (CurChapter()) m_progress.m_nPage = CurLastPage();
}

void CGBook::PrevPage() {
    // Moves back within the chapter first.
    if (m_progress.m_nPage - 1 >= 0) {
        --m_progress.m_nPage;
        return;
    }
    if (m_progress.m_nPosition - 1 < 0) {
        m_progress.m_nPosition = 0;
        m_progress.m_nPage = 0;
        return;
    }
    // At page 0 of position 2, this gives position 1 at that chapter's last page.
    --m_progress.m_nPosition;
    m_progress.m_nPage = CurChapter() ? CurLastPage() : 0;
}

// ---- Queries ----

const char16_t* CGBook::GetCurPageAttribute(const char16_t* key) const {
    const CGBookChapterPage* page = CurPage();
    // Null when there is no current page, no attribute table or no such key.
    return page && page->GetAttributes() ? page->GetAttributes()->GetString(key) : nullptr;
}

uint32_t CGBook::GetCurPageTextCount() const {
    const CGBookChapterPage* page = CurPage();
    // 0 when there is no current page.
    return page ? page->GetTextCount() : 0;
}

const char16_t* CGBook::GetCurPageText(uint32_t i) const {
    const CGBookChapterPage* page = CurPage();
    const CGBookChapterPageText* text = page ? page->GetTextAt(i) : nullptr;
    return text ? text->GetText().GetText() : nullptr;
}

const char16_t* CGBook::GetCurPageTextCtrlID(uint32_t i) const {
    const CGBookChapterPage* page = CurPage();
    const CGBookChapterPageText* text = page ? page->GetTextAt(i) : nullptr;
    // Null unless the text at i exists and has a "ctrl_id" attribute.
    return text && text->GetAttributes() ? text->GetAttributes()->GetString(u"ctrl_id") : nullptr;
}

} // namespace DI20
