// A document of the game read whole from one xml data file (the story book, the strategy guide,
// the language list): the reading steps they share, each ending in the document's own Read.
#pragma once

#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGXmlText;

class CGXmlDocument : public CRefCounter {
public:
    // False when the file is not open, cannot be read whole or gives no text; otherwise Read's
    // answer.
    bool Parse(CGFile& file);
    // The same over a text already in memory.
    bool ParseText(const char16_t* text, int32_t length);

protected:
    ~CGXmlDocument() override = default;
    // Opens the named file through the search folders, else by its shipped name; false when
    // neither opens; otherwise Parse.
    bool LoadDataFile(const char16_t* fileName);
    // Takes the document from its text.
    virtual bool Read(const CGXmlText& xml) = 0;
};

} // namespace DI20
