// Index lists as text.
#include "engine/minigames/common/index_list_text.h"

#include "engine/minigames/sliding/lever_level_object.h"

#include <string>

namespace DI20 {

void ReadIndexList(const CGString& text, TValueArray<int32_t>& list) {
    list.ResetValues();
    const char16_t* p = text.HasText() ? text.GetText() : u"";
    for (;;) {
        size_t length = 0;
        while (p[length] && p[length] != u',')
            ++length;
        int32_t value = 0;
        if (ReadDecimal(p, length, value)) list.Add(value);
        if (!p[length]) break;
        p += length + 1;
    }
}

void WriteIndexList(const TValueArray<int32_t>& list, CGString& out) {
    std::u16string text;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (i) text += u',';
        for (char c : std::to_string(list.GetAt(i)))
            text += static_cast<char16_t>(c);
    }
    out.Assign(text.c_str());
}

} // namespace DI20
