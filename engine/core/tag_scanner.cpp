/*
 * Keeps a UTF-16 text in its own buffer, finds tags in it by plain substring search and parses a
 * tag's name="value" attributes into a CStrLocTable. Every unit these scans look at is added to a
 * thread-local tally, which GetXmlScanUnits reports. Read or Assign must come first: until one
 * succeeds, Find answers -1, CopyRange gives the empty text and ScanAttributes answers its start.
 * CGXmlNextFind sits on top of Find and reuses its last hit while later searches do not start past
 * it.
 */
#include "engine/core/tag_scanner.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"
#include "engine/core/cg_string.h"
#include "engine/core/str_loc_table.h"

#include <cstring>

namespace DI20 {

namespace {

enum EScanState {
    SCAN_BETWEEN,
    SCAN_NAME,
    SCAN_AFTER_NAME,
    SCAN_VALUE_START,
    SCAN_VALUE,
};

bool IsTagBlank(char16_t unit) {
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ';
}

// The tally is per thread, so scans on different threads never mix, and nothing here resets it.
thread_local uint64_t t_scanUnits = 0;

// ScanTagAttributes without the count: every unit up to the one answered is looked at once.
int32_t ScanTag(const char16_t* text, int32_t length, CStrLocTable* table) {
    // Names and values are found first and copied once: no attribute is ever cut, and a value
    // without its closing quote costs one pass.
    int32_t nameStart = 0;
    int32_t nameEnd = 0;
    int32_t valueStart = 0;
    EScanState state = SCAN_BETWEEN;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        switch (state) {
            case SCAN_BETWEEN:
                if (unit == u'>') return i + 1;
                // Blanks and stray '=' between attributes are skipped, and any other unit, '/'
                // included, starts a name.
                if (IsTagBlank(unit) || unit == u'=') break;
                nameStart = i;
                state = SCAN_NAME;
                break;
            case SCAN_NAME:
                if (unit == u'>') return i + 1;
                if (IsTagBlank(unit)) {
                    nameEnd = i;
                    state = SCAN_AFTER_NAME;
                } else if (unit == u'=') {
                    nameEnd = i;
                    state = SCAN_VALUE_START;
                }
                break;
            case SCAN_AFTER_NAME:
                if (unit == u'>') return i + 1;
                // Any unit other than '=' is skipped here, so for a b="x" the stored name is still
                // a.
                if (unit == u'=') state = SCAN_VALUE_START;
                break;
            case SCAN_VALUE_START:
                if (unit == u'>') return i + 1;
                // Units before the opening quote are ignored, so an unquoted value is never
                // stored.
                if (unit == u'"') {
                    valueStart = i + 1;
                    state = SCAN_VALUE;
                }
                break;
            case SCAN_VALUE:
                // Inside quotes '>' does not end the tag, and a value missing its closing quote
                // runs to length and stores nothing. For src="a.png" position="left"/> the scan
                // stores src=a.png and position=left; then '/' starts a name, and the '>' after it
                // answers the following unit.
                if (unit == u'"') {
                    if (table) {
                        CGString name;
                        CGString value;
                        name.AssignUnits(text + nameStart, nameEnd - nameStart);
                        value.AssignUnits(text + valueStart, i - valueStart);
                        table->SetString(name.GetText(), value.GetText());
                    }
                    state = SCAN_BETWEEN;
                }
                break;
        }
    }
    // With no '>' within length, every unit counts as consumed.
    return length;
}

} // namespace

uint64_t GetXmlScanUnits() {
    return t_scanUnits;
}

int32_t ScanTagAttributes(const char16_t* text, int32_t length, CStrLocTable* table) {
    if (!text || length <= 0) return 0;
    const int32_t consumed = ScanTag(text, length, table);
    t_scanUnits += static_cast<uint64_t>(consumed);
    return consumed;
}

int32_t CGXmlNextFind::Find(int32_t from) {
    if (from < 0) from = 0;
    // The cached hit is kept while from is not before the last search's start and the hit, if any,
    // is not before from. After Find(10) finds 50, Find(20) answers 50 without searching and
    // Find(60) searches again; a miss (-1) is kept for every later from.
    if (!m_blSearched || from < m_nFrom || (m_nFound >= 0 && m_nFound < from)) {
        m_blSearched = true;
        m_nFrom = from;
        // This search runs to the end of the text, with no limit.
        m_nFound = m_xml.Find(m_szNeedle, from);
    }
    return m_nFound;
}

namespace {

// The units before the first NUL (at most limit), added to the scan tally.
int32_t ScannedLength(const char16_t* text, int32_t limit) {
    int32_t n = 0;
    while (n < limit && text[n] != 0)
        ++n;
    t_scanUnits += static_cast<uint64_t>(n);
    return n;
}

} // namespace

bool CGXmlText::Read(CGFile& file) {
    m_pText = nullptr;
    m_nLength = 0;
    if (!file.IsOpen() || !file.ReadAll(m_buffer)) return false;
    const auto* text = reinterpret_cast<const char16_t*>(m_buffer.GetData());
    // An odd trailing byte is dropped, the length stops at the first NUL unit, and an empty or
    // all-NUL text answers false.
    const int32_t units = static_cast<int32_t>(m_buffer.GetSize() / 2);
    m_pText = text;
    m_nLength = ScannedLength(text, units);
    return m_nLength > 0;
}

bool CGXmlText::Assign(const char16_t* text, int32_t length) {
    m_pText = nullptr;
    m_nLength = 0;
    if (!text || length <= 0) return false;
    // The four extra bytes leave two NUL units after the copy.
    if (!m_buffer.Allocate(static_cast<uint32_t>(length) * 2 + 4)) return false;
    std::memcpy(m_buffer.GetData(), text, static_cast<size_t>(length) * 2);
    m_buffer.ZeroFrom(static_cast<uint32_t>(length) * 2);
    const auto* copy = reinterpret_cast<const char16_t*>(m_buffer.GetData());
    m_pText = copy;
    m_nLength = ScannedLength(copy, length);
    return m_nLength > 0;
}

int32_t CGXmlText::Find(const char16_t* needle, int32_t from, int32_t limit) const {
    if (!m_pText || !needle || !needle[0]) return -1;
    if (from < 0) from = 0;
    const int32_t needleLength = WideLength(needle);
    const int32_t lastStart = m_nLength - needleLength;
    // limit bounds only where a match may start, and the match may run past it. Starts beyond
    // lastStart are cut so that no comparison reads past the text: a length of 10 with "</li>"
    // allows starts 0 to 5.
    const int32_t startLimit = (limit < 0 || limit > lastStart + 1) ? lastStart + 1 : limit;
    uint64_t looked = 0;
    int32_t found = -1;
    for (int32_t i = from; i < startLimit; ++i) {
        ++looked;
        if (m_pText[i] != needle[0]) continue;
        int32_t k = 1;
        while (k < needleLength && m_pText[i + k] == needle[k])
            ++k;
        // The first unit and each matched unit after it are added to the tally.
        looked += static_cast<uint64_t>(k - 1);
        if (k == needleLength) {
            found = i;
            break;
        }
    }
    t_scanUnits += looked;
    return found;
}

bool CGXmlText::FindElement(const char16_t* open, const char16_t* close, int32_t from, int32_t limit,
                            SXmlElement& out) const {
    out.start = Find(open, from, limit);
    if (out.start < 0) return false;
    out.inner = out.start + WideLength(open);
    // The closing tag is searched to the end of the text, not bounded by limit, and on failure out
    // keeps the fields set so far.
    out.end = Find(close, out.inner);
    if (out.end < 0) return false;
    out.after = out.end + WideLength(close);
    return true;
}

int32_t CGXmlText::ScanAttributes(int32_t from, int32_t end, CStrLocTable* table) const {
    // A start out of range is answered unchanged, and so is an empty range, which scans nothing.
    if (!m_pText || from < 0 || from >= m_nLength) return from;
    if (end > m_nLength) end = m_nLength;
    const int32_t length = end > from ? end - from : 0;
    return from + ScanTagAttributes(m_pText + from, length, table);
}

void CGXmlText::CopyRange(int32_t start, int32_t end, CGString& out) const {
    out.Empty();
    // Every rejected range leaves out holding the empty text rather than nothing.
    if (!m_pText || start < 0 || end <= start) {
        out.Assign(u"");
        return;
    }
    // end is clipped to the text, and a start at or past the clipped end then yields the empty
    // text.
    if (end > m_nLength) end = m_nLength;
    if (end <= start) {
        out.Assign(u"");
        return;
    }
    t_scanUnits += static_cast<uint64_t>(end - start);
    out.AssignN(m_pText + start, end - start);
}

} // namespace DI20
