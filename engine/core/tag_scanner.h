// The attribute scanner and the plain substring searches of the engine's small XML documents (the
// language list, the strategy guide, the story book, the music blocks). There is no general XML
// parser: elements are found by their opening-tag prefix and their closing tag, and the attributes
// of an opening tag are read by ScanTagAttributes into a key/value table.
#pragma once

#include "engine/core/byte_buffer.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGString;
class CStrLocTable;

// Reads the attributes of one tag from text (normally the unit after the tag name), looking at no
// more than length units: name="value" pairs separated by blanks; only double quotes delimit a
// value, with no escapes or entities; a ">" outside quotes ends the tag. Each pair is stored in
// table (a repeated name replaces the earlier value; nothing is stored without a table); a value
// without its closing quote is never stored. Answers the units consumed: just past the ">" that
// ended the tag, or length when the text ran out. A null text or a length of 0 or less gives 0.
int32_t ScanTagAttributes(const char16_t* text, int32_t length, CStrLocTable* table);

// Units of text that ScanTagAttributes and the CGXmlText calls below have looked at or copied on
// this thread since it started: their work, which stays a small multiple of a document's length
// however its tags are damaged.
uint64_t GetXmlScanUnits();

// Where FindElement found an element: its opening "<name" at start, the opening's attributes
// from inner (just past the name), its closing tag at end and the text after that at after.
struct SXmlElement {
    int32_t start = -1;
    int32_t inner = -1;
    int32_t end = -1;
    int32_t after = -1;
};

// A UTF-16 document read whole: the units and their count (the content ends at its first NUL).
class CGXmlText {
public:
    // Reads the rest of the open file (ReadAll); false when it is not open, cannot be read or is
    // empty.
    bool Read(CGFile& file);
    // Takes length units of text (tests and callers that already hold the text).
    bool Assign(const char16_t* text, int32_t length);

    const char16_t* GetText() const { return m_pText; }
    int32_t GetLength() const { return m_nLength; }

    // Index of the first occurrence of needle starting at or after from and starting before
    // limit (-1 = the end of the text); -1 when there is none.
    int32_t Find(const char16_t* needle, int32_t from, int32_t limit = -1) const;
    // The first opening `open` found as Find (open, from, limit) and the first `close` after its
    // name; false when either is missing.
    bool FindElement(const char16_t* open, const char16_t* close, int32_t from, int32_t limit,
                     SXmlElement& out) const;
    // Scans the attributes from position from up to end (a length of end - from, at least 0) and
    // answers the position just past what was consumed (never before from).
    int32_t ScanAttributes(int32_t from, int32_t end, CStrLocTable* table) const;
    // Copies the units from start up to end into out; an end at or before start gives "".
    void CopyRange(int32_t start, int32_t end, CGString& out) const;

private:
    CGByteBuffer m_buffer;
    const char16_t* m_pText = nullptr;
    int32_t m_nLength = 0;
};

// The next occurrence of one needle, remembered: asked again from a later position, it answers
// the remembered place while that still lies ahead (or that there is none), so a loop over many
// entries that looks for an end tag the document may lack stays linear.
class CGXmlNextFind {
public:
    CGXmlNextFind(const CGXmlText& xml, const char16_t* needle) : m_xml(xml), m_szNeedle(needle) {}
    // As CGXmlText::Find (needle, from) without a limit.
    int32_t Find(int32_t from);

private:
    const CGXmlText& m_xml;
    const char16_t* m_szNeedle;
    bool m_blSearched = false;
    int32_t m_nFrom = 0;
    int32_t m_nFound = -1;
};

} // namespace DI20
