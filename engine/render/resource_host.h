// A source of fonts and localised strings. The GUI manager is one (the level and the GUI's controls
// ask it); a movie holds one to dress its text layers, whoever hosts it.
#pragma once

#include "engine/core/ref_counter.h"

namespace DI20 {

class CGImgFontR;

class CGResourceHost : public CRefCounter {
public:
    // The text of the key in the host's string table; the key itself when it is missing.
    virtual const char16_t* GetLocString(const char16_t* key) = 0;
    // The font of that alias with a new reference, or null.
    virtual CGImgFontR* GetFont(const char16_t* alias) = 0;

protected:
    ~CGResourceHost() override = default;
};

} // namespace DI20
