/*
 * Reads the language list: each LANG entry inside the LANGUAGES element becomes a ref-counted
 * CLang, appended in file order, with its title, folder and default flag taken from its
 * attributes. The parser owns the entries through a reference array and hands out the default with
 * an added reference. CleanUp, which the destructor calls, empties and releases them all.
 */
#include "engine/core/lang_list.h"

#include "engine/core/cg_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/tag_scanner.h"

namespace DI20 {

namespace {

constexpr int32_t kListTagLength = 10; // "<LANGUAGES"
constexpr int32_t kEntryTagLength = 5; // "<LANG"

bool ReadLanguages(const CGXmlText& xml, TRefArray<CLang>& languages) {
    const int32_t listStart = xml.Find(u"<LANGUAGES", 0);
    // A file without the list reads as success with no entries.
    if (listStart < 0) return true;
    const int32_t listEnd = xml.Find(u"</LANGUAGES>", listStart + kListTagLength);
    if (listEnd < 0 || listEnd <= listStart + kListTagLength) return true;
    const auto table = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    // The list tag's own attributes are read past and not used.
    int32_t pos = xml.ScanAttributes(listStart + kListTagLength, listEnd, table);
    // An entry ends at the first "/>" after its name, else at the first "</LANG>".
    CGXmlNextFind shortEnd(xml, u"/>");
    CGXmlNextFind longEnd(xml, u"</LANG>");
    while (pos < listEnd) {
        const int32_t entry = xml.Find(u"<LANG", pos, listEnd);
        if (entry < 0) break;
        const int32_t nameEnd = entry + kEntryTagLength;
        int32_t tagEnd = shortEnd.Find(nameEnd);
        if (tagEnd < 0) tagEnd = longEnd.Find(nameEnd);
        if (tagEnd < 0) break;
        const auto lang = TRefPtr<CLang>::Adopt(new CLang);
        // The entry is appended before its attributes are read, so an entry without attributes
        // still counts, with empty fields.
        languages.AppendRef(lang);
        // The table is cleared for each entry, so no attribute carries over from the previous one.
        table->Clear();
        pos = xml.ScanAttributes(nameEnd, tagEnd, table);
        if (const char16_t* title = table->GetString(u"title")) lang->m_strTitle.Assign(title);
        if (const char16_t* folder = table->GetString(u"folder")) lang->m_strFolder.Assign(folder);
        lang->m_blDefault = table->GetInt(u"default", 0) != 0;
    }
    return true;
}

} // namespace

CLangXmlParser::~CLangXmlParser() {
    CleanUp();
}

bool CLangXmlParser::Load() {
    return LoadDataFile(u"languages.xml");
}

bool CLangXmlParser::Read(const CGXmlText& xml) {
    return ReadLanguages(xml, m_arrLanguages);
}

CLang* CLangXmlParser::GetDefaultLanguage() const {
    for (uint32_t i = 0; i < m_arrLanguages.GetCount(); ++i) {
        CLang* lang = m_arrLanguages.GetAt(i);
        // GetAt only tests the entry; GetRefAt gives the caller its own reference.
        if (lang && lang->m_blDefault) return m_arrLanguages.GetRefAt(i);
    }
    return nullptr;
}

void CLangXmlParser::CleanUp() {
    for (uint32_t i = 0; i < m_arrLanguages.GetCount(); ++i) {
        if (CLang* lang = m_arrLanguages.GetAt(i)) {
            lang->m_strTitle.Empty();
            lang->m_strFolder.Empty();
        }
    }
    m_arrLanguages.ReleaseAll();
}

} // namespace DI20
