// Numbers and index lists as text.
#include "engine/minigames/common/index_list_text.h"

#include <cstdlib>
#include <string>

namespace DI20 {

bool ReadDecimal(const char16_t* text, size_t length, int32_t& out) {
    std::string narrow;
    // Reading stops at length characters or at the first null. Non-ASCII characters become '?',
    // which strtoll stops at.
    for (size_t i = 0; text && i < length && text[i]; ++i)
        narrow.push_back(text[i] < 128 ? static_cast<char>(text[i]) : '?');
    char* stop = nullptr;
    const long long value = std::strtoll(narrow.c_str(), &stop, 10);
    // strtoll skips leading blanks and takes a sign. "12abc" reads 12, "abc" fails because stop
    // stays at the start, and "2147483648" fails the range check.
    if (stop == narrow.c_str() || value < -0x7FFFFFFFLL - 1 || value > 0x7FFFFFFF) return false;
    out = static_cast<int32_t>(value);
    return true;
}

int32_t ReadCommandNumber(const CGString& command) {
    int32_t n = -1;
    // An empty command reads from an empty text and so answers -1.
    if (!ReadDecimal(command.GetText(), command.HasText() ? static_cast<size_t>(command.GetLength()) : 0, n))
        n = -1;
    return n;
}

void ReadIndexList(const CGString& text, TValueArray<int32_t>& list) {
    list.ResetValues();
    const char16_t* p = text.HasText() ? text.GetText() : u"";
    // Each comma ends a piece. For example, "3, x,7" gives 3 and 7. An empty text or a trailing
    // comma yields an empty piece that adds nothing.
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
        // The digits and the minus sign from std::to_string are ASCII, so widening each char is
        // exact. An empty list gives an empty text.
        if (i) text += u',';
        for (char c : std::to_string(list.GetAt(i)))
            text += static_cast<char16_t>(c);
    }
    out.Assign(text.c_str());
}

} // namespace DI20
