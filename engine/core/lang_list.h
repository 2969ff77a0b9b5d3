// The language list "languages.xml" of the program folder: for each language the game ships in, a
// title for the language screen, the name of its folder (a search folder once chosen) and whether
// it is the default.
//
//     <LANGUAGES>
//       <LANG title="English" folder="English" default="1"/>
//       <LANG title="Deutsch" folder="German"></LANG>
//     </LANGUAGES>
//
// Attributes are case-sensitive; an absent one leaves its field empty (default: false). "default"
// is set when its value reads as a non-zero integer (decimal, 0x hexadecimal, leading-0 octal).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/core/xml_document.h"

#include <cstdint>

namespace DI20 {

class CGFile;

class CLang : public CRefCounter {
public:
    CLang() = default;

    bool m_blDefault = false;
    CGString m_strTitle;
    CGString m_strFolder;

protected:
    ~CLang() override = default;
};

class CLangXmlParser : public CGXmlDocument {
public:
    CLangXmlParser() { m_arrLanguages.SetGrowStep(8); }

    // Opens "languages.xml" through the search folders, else by its shipped name; false when
    // neither opens; otherwise Parse (see CGXmlDocument).
    bool Load();

    // The first entry marked default, with a new reference for the caller; null when none is.
    CLang* GetDefaultLanguage() const;
    // Empties the title and folder of every entry and releases all entries.
    void CleanUp();

    uint32_t GetLanguageCount() const { return m_arrLanguages.GetCount(); }
    // Entry i (no reference added), null out of range.
    CLang* GetLanguage(uint32_t i) const { return m_arrLanguages.GetAt(i); }

protected:
    ~CLangXmlParser() override;

private:
    // Appends the entries in file order; true, also when the list is missing or empty.
    bool Read(const CGXmlText& xml) override;

    TRefArray<CLang> m_arrLanguages;
};

} // namespace DI20
